// A small fuzzing driver: g++ has no libFuzzer, so this feeds a target its
// seed files and then mutations of them for a set time. In the fuzz build
// (-DNAVOREL_FUZZ=ON) every function is compiled with
// -fsanitize-coverage=trace-pc; the driver counts the code each input
// reaches and keeps the inputs that reach new code as seeds for further
// mutations. Without it the mutations are blind, which still serves as a
// short smoke run.
//
// A finding ends the run: the fuzz build stops at the first sanitizer report
// (-fno-sanitize-recover), any build at a crash. Before the process dies
// the input that was running is written to "finding-<target>" in the --save
// folder, else in the current one, and the exit status is not zero. While
// a run with --save goes on, the input under way is also in "current-input"
// there, for a run killed from outside (a hang, the out-of-memory killer),
// which nothing in the process sees; the file goes when the run ends by
// itself or with a finding.
#include "FuzzTargets.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#ifdef NAVOREL_FUZZ
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Input = std::vector<std::uint8_t>;

bool reachedNewCode = false;

// What a dying process needs, set up before the first run: no allocation
// may happen once it is dying.
const Input* runningInput = nullptr;
std::string findingPath;
std::string currentInputPath;  // empty: not kept

void writeAll(int file, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(file, bytes, size);
        if (written <= 0) return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe: runs in a signal handler or a sanitizer's last breath.
void keepRunningInput() {
    const Input* input = runningInput;
    if (!input || findingPath.empty()) return;
    runningInput = nullptr; // once, though both a sanitizer and a signal report the death
    if (!currentInputPath.empty()) ::unlink(currentInputPath.c_str());
    const int file = ::open(findingPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return;
    writeAll(file, input->data(), input->size());
    ::close(file);
    static constexpr char note[] = "navorel-fuzz: finding; its input is kept in ";
    writeAll(STDERR_FILENO, note, sizeof note - 1);
    writeAll(STDERR_FILENO, findingPath.data(), findingPath.size());
    writeAll(STDERR_FILENO, "\n", 1);
}

void keepInputAndDie(int signal) {
    keepRunningInput();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void keepInputOnFinding() {
#ifdef NAVOREL_FUZZ
    // AddressSanitizer reports and ends the process itself, crashes
    // included, and calls back first; UndefinedBehaviorSanitizer calls
    // nobody back but aborts (see its options below), as a failed assertion
    // does.
    __sanitizer_set_death_callback(keepRunningInput);
    const int signals[] = {SIGABRT};
#else
    const int signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#endif
    for (const int signal : signals) ::signal(signal, keepInputAndDie);
}

void run(const navorel::fuzz::FuzzTarget& target, const Input& input) {
    runningInput = &input;
    // Handed over in a block of exactly its size: past the end of a vector's
    // bytes there is often spare room, where a read past the input would
    // pass unseen.
    const auto exact = std::make_unique_for_overwrite<std::uint8_t[]>(input.size());
    std::copy(input.begin(), input.end(), exact.get());
    target.run(exact.get(), input.size());
    runningInput = nullptr;
}

} // namespace

#ifdef NAVOREL_FUZZ
// The sanitizer reads these before main. Its report ends the run (the build
// has no recovery) by an abort, which the driver sees to keep the input;
// a plain exit would pass unseen.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

namespace {
constexpr std::size_t coverageSlots = 1u << 16;
// A plain array: the callback below may call nothing that is instrumented.
std::uint8_t coverage[coverageSlots];
} // namespace

// Called by the compiler's instrumentation at every basic block.
extern "C" __attribute__((no_sanitize_coverage, no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    std::uint8_t& slot = coverage[(pc ^ (pc >> 16)) & (coverageSlots - 1)];
    if (!slot) {
        slot = 1;
        reachedNewCode = true;
    }
}
#endif

namespace {

// Pieces that matter to the languages the targets read.
const std::vector<std::string_view> dictionary = {
    "&", "'s ", "{", "}", "[", "]", "(", ")", "\"", "\\", ",", ":", "\n", " of ", " end ", "tell ", "on t()\n",
    "end t\n", "return ", "set L to ", "(*", "*)", "--", "<b>", "</b>", "<a href=\"", "<ul><li>", "<table><tr><td>",
    "<script>", "&amp;", "{\"request\": \"run\"", "\"parameters\": {", "[Desktop Entry]\n", "Exec=", "%f", "=", "\\s",
    "<item>", "</item>", "<nu:version>", "<pubDate>", "Mon, 01 Jan 1970 00:00:00 +0000", "<![CDATA[", "<!DOCTYPE",
};

std::vector<Input> readSeeds(const std::vector<std::filesystem::path>& paths) {
    std::vector<Input> seeds;
    const auto read = [&](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (const auto& path : paths) {
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
                if (entry.is_regular_file()) read(entry.path());
        } else if (std::filesystem::is_regular_file(path, error)) {
            read(path);
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    return seeds;
}

Input mutate(const std::vector<Input>& corpus, std::mt19937_64& random) {
    const auto pick = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % n); };
    Input input = corpus[pick(corpus.size())];
    const int steps = 1 + static_cast<int>(pick(4));
    for (int step = 0; step < steps; ++step) {
        switch (pick(6)) {
        case 0:  // flip a bit
            if (!input.empty()) input[pick(input.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        case 1:  // a random byte in
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size() + 1)),
                         static_cast<std::uint8_t>(random()));
            break;
        case 2: {  // a range out
            if (input.empty()) break;
            const std::size_t at = pick(input.size());
            const std::size_t length = 1 + pick(std::min<std::size_t>(16, input.size() - at));
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        case 3: {  // a range repeated, to reach depths and lengths
            if (input.empty()) break;
            const std::size_t at = pick(input.size());
            const std::size_t length = 1 + pick(std::min<std::size_t>(32, input.size() - at));
            const Input piece(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + length));
            const std::size_t times = 1 + pick(64);
            for (std::size_t i = 0; i < times; ++i) input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
            break;
        }
        case 4: {  // a word of the languages in
            const auto word = dictionary[pick(dictionary.size())];
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size() + 1)), word.begin(), word.end());
            break;
        }
        default: {  // spliced with another input
            const Input& other = corpus[pick(corpus.size())];
            const std::size_t cut = pick(input.size() + 1);
            const std::size_t from = pick(other.size() + 1);
            input.resize(cut);
            input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            break;
        }
        }
    }
    if (input.size() > 65536) input.resize(65536);
    return input;
}

int usage() {
    std::cerr << "usage: navorel-fuzz <target> [--seconds N] [--seed N] [--save FOLDER] <seed file or folder>...\ntargets:";
    for (const auto& target : navorel::fuzz::fuzzTargets()) std::cerr << ' ' << target.name;
    std::cerr << '\n';
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view name = argv[1];
    const auto& targets = navorel::fuzz::fuzzTargets();
    const auto target = std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.name == name; });
    if (target == targets.end()) return usage();

    double seconds = 2;
    std::uint64_t seed = 20;
    std::filesystem::path save;
    std::vector<std::filesystem::path> seedPaths;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (argument == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--save" && i + 1 < argc) save = argv[++i];
        else seedPaths.emplace_back(argument);
    }

    // A seed folder that moved would leave the target with fewer seeds, or
    // none, and nobody would notice.
    for (const auto& path : seedPaths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error)) {
            std::cerr << "navorel-fuzz: no seed file or folder " << path << '\n';
            return 2;
        }
    }

    findingPath = ((save.empty() ? std::filesystem::path(".") : save) / ("finding-" + std::string(name))).string();
    if (!save.empty()) currentInputPath = (save / "current-input").string();
    keepInputOnFinding();

    std::vector<Input> corpus = readSeeds(seedPaths);
    // Every seed runs once, whatever the time.
    for (const auto& input : corpus) run(*target, input);

    std::mt19937_64 random(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t runs = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        Input input = mutate(corpus, random);
        // Written first, so that the input of a run killed from outside is on disk.
        if (!currentInputPath.empty())
            std::ofstream(currentInputPath, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        reachedNewCode = false;
        run(*target, input);
        ++runs;
        if (reachedNewCode && corpus.size() < 10000) corpus.push_back(std::move(input));
    }
    if (!currentInputPath.empty()) std::filesystem::remove(currentInputPath);
    std::printf("%s: %zu seeds, %zu mutated inputs, %zu in the corpus, no finding\n", argv[1], seedPaths.size(), runs,
                corpus.size());
    return 0;
}
