// cmake/run-test-program.sh, which CTest runs every test program through:
// the folder it makes for a run goes with the run, and one left by a run
// that was killed outright goes at the next run's start, never one whose run
// still goes on.

#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "TestSupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::fileContents;
namespace fs = std::filesystem;

namespace {

// The start of process `pid` as its stat gives it (ticks after the boot);
// empty when it does not run.
std::string startOf(pid_t pid) {
    const std::string stat = fileContents("/proc/" + std::to_string(pid) + "/stat");
    const auto nameEnd = stat.rfind(") ");
    if (nameEnd == std::string::npos) return {};
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string field;
    // From the state, the third field, to the start, the twenty-second.
    for (int i = 0; i < 20 && fields >> field; ++i) {}
    return field;
}

std::string firstLine(const fs::path& file) {
    std::string line;
    std::getline(std::ifstream(file), line);
    return line;
}

// A temporary folder short enough that the script makes its folders in it.
class RunTestProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nv-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base = pattern;
    }
    void TearDown() override { fs::remove_all(base); }

    // Runs the script with `arguments` as the test program, to its end.
    ProgramRun run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command{"/bin/sh", NAVOREL_RUN_TEST_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runProgram(command, {.environment = environmentWith({"TMPDIR=" + base.string()})});
    }

    std::vector<fs::path> runFolders() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(base))
            if (entry.path().filename().string().starts_with("navorel-test-")) found.push_back(entry.path());
        return found;
    }

    fs::path base;
};

} // namespace

TEST_F(RunTestProgram, AFolderGoesAtTheNextStartOnlyOnceItsRunNoLongerGoesOn) {
    const std::string boot = firstLine("/proc/sys/kernel/random/boot_id");
    const std::string ourNamespace = fs::read_symlink("/proc/self/ns/pid").string();
    // A process id that named a process of ours, which has ended.
    pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    const std::string endedStart = startOf(ended);
    ASSERT_FALSE(endedStart.empty());
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);

    struct Case {
        const char* label;
        std::optional<std::string> owner;
        bool kept;
    };
    const std::string us = std::to_string(::getpid());
    const Case cases[] = {
        {"its run goes on", boot + " " + ourNamespace + " " + us + " " + startOf(::getpid()), true},
        {"its run has ended", boot + " " + ourNamespace + " " + std::to_string(ended) + " " + endedStart, false},
        {"its process id names another process now", boot + " " + ourNamespace + " " + us + " 1", false},
        {"it names no run yet", std::nullopt, true},
        {"its run is counted in another pid namespace", boot + " pid:[1] " + std::to_string(ended) + " " + endedStart, true},
        {"its run was in an earlier boot", "another-boot " + ourNamespace + " " + us + " " + startOf(::getpid()), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const fs::path folder = base / ("navorel-test-case" + std::to_string(i));
        fs::create_directories(folder / "home");
        if (cases[i].owner) std::ofstream(folder / "navorel-test-owner") << *cases[i].owner << "\n";
    }

    const auto started = run({"/bin/true"});
    ASSERT_EQ(started.status, 0) << started.err;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(fs::exists(base / ("navorel-test-case" + std::to_string(i))), cases[i].kept);
    }
    // The run's own folder went with it.
    EXPECT_EQ(runFolders().size(), 3u);
}

// CTest ends a test program that overruns its time with SIGKILL to the
// script, which no trap of the script sees.
TEST_F(RunTestProgram, AProgramWhoseRunIsKilledEndsAndItsFolderGoesAtTheNextStart) {
    // What the script leaves orphaned comes to this process, which can then
    // see it end.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const fs::path programPid = base / "program.pid";
    std::vector<std::string> arguments{"/bin/sh", NAVOREL_RUN_TEST_PROGRAM, "/bin/sh", "-c",
                                       "echo $$ > " + programPid.string() + "; exec sleep 600"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = environmentWith({"TMPDIR=" + base.string()});
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t script = -1;
    ASSERT_EQ(::posix_spawn(&script, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    pid_t program = 0;
    ASSERT_TRUE(eventually([&] { return (std::ifstream(programPid) >> program) && program > 0; }, navorel::testing::fixtureStartLimit));
    ASSERT_EQ(runFolders().size(), 1u);

    ::kill(script, SIGKILL);
    ASSERT_EQ(::waitpid(script, nullptr, 0), script);
    const bool programEnded = eventually([&] {
        int status = 0;
        return ::waitpid(program, &status, WNOHANG) == program;
    });
    if (!programEnded) ::kill(program, SIGKILL);
    EXPECT_TRUE(programEnded) << "the test program ran on after its run was killed";
    EXPECT_EQ(runFolders().size(), 1u) << "the killed run's folder is left until the next start";

    const auto next = run({"/bin/true"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(runFolders().empty());
}
