/*
 * Reads what a process runs and answers questions about it. commandLineOf reads the arguments, and
 * the working folder for interpreters, and fileRunBy then resolves the file. For an interpreter
 * with a script, the script stands for the program throughout: in the file it runs, in the browser
 * it is taken for, and in where its own arguments begin.
 */
#include "ProcessCommand.h"

#include "Interpreters.h"
#include "ProcessFiles.h"
#include "Workspace/LinuxBrowsers.h"

#include <algorithm>

namespace navorel {

namespace {
std::filesystem::path fileRunBy(const CommandLine& process) {
    if (process.executable.empty()) return {};
    if (!isInterpreter(process.executable)) return process.executable;
    const auto script = scriptIndex(process.arguments);
    // An interpreter without a script (code given by -c, a module, standard input) runs its own
    // program file.
    if (!script) return process.executable;
    std::filesystem::path path = process.arguments[*script];
    if (path.is_relative()) {
        // A relative script cannot be told without a working folder; with one, "bash ./run.sh"
        // started in /opt/tools gives /opt/tools/run.sh once made canonical.
        if (process.workingFolder.empty()) return {};
        path = process.workingFolder / path;
    }
    return canonicalFile(path);
}

// Where its own arguments begin: after the script for an interpreter that
// runs one, else after its name.
std::size_t firstGivenArgument(const CommandLine& process) {
    if (!process.executable.empty() && isInterpreter(process.executable)) {
        if (const auto script = scriptIndex(process.arguments)) return *script + 1;
    }
    return 1;
}
} // namespace

CommandLine commandLineOf(int pid, std::filesystem::path executable) {
    CommandLine process;
    process.executable = std::move(executable);
    if (process.executable.empty()) return process;
    process.arguments = argumentsOf(pid);
    if (isInterpreter(process.executable)) process.workingFolder = workingFolderOf(pid);
    process.runs = fileRunBy(process);
    return process;
}

const ChromiumBrowserKind* browserRunBy(const CommandLine& process) {
    std::vector<std::filesystem::path> names;
    if (!process.executable.empty() && isInterpreter(process.executable)) {
        if (const auto script = scriptIndex(process.arguments)) names = {process.arguments[*script]};
    }
    // The program file and argument 0 count only when no script is found; a script alone decides
    // the browser.
    if (names.empty()) {
        if (!process.executable.empty()) names.push_back(process.executable);
        if (!process.arguments.empty() && !process.arguments[0].empty()) names.emplace_back(process.arguments[0]);
    }
    for (const auto& name : names) {
        if (const ChromiumBrowserKind* browser = linuxBrowserForProgram(name)) return browser;
    }
    return nullptr;
}

std::vector<std::string> givenArguments(const CommandLine& process) {
    const std::size_t first = firstGivenArgument(process);
    if (process.arguments.size() <= first) return {};
    // Worked: for "python app.py --x", the script stands at 1, so first is 2 and the result is
    // {"--x"}; for a plain program, the result starts at index 1.
    return {process.arguments.begin() + static_cast<std::ptrdiff_t>(first), process.arguments.end()};
}

bool runsProgramOf(const CommandLine& process, const InstalledEntry& entry) {
    // A launcher on either side never matches, since running env or sh tells nothing about the
    // application.
    return !process.runs.empty() && !isLauncher(process.runs) && !isLauncher(entry.runs) &&
           process.runs == entry.canonicalRuns;
}

bool isHeadless(const CommandLine& process) {
    return std::ranges::any_of(process.arguments, [](const std::string& argument) {
        return argument == "--headless" || argument.starts_with("--headless=");
    });
}

} // namespace navorel
