#include "DevTools/ChromiumProcess.h"
#include "DevTools/ChromiumProfileLock.h"
#include "Processes/ProcessProgram.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace navorel;

namespace {
namespace fs = std::filesystem;

// Beyond any pid_max: a process nobody can see, as a browser in another
// process namespace is to us.
constexpr pid_t unseenProcess = 0x3fffffff;

// A loopback port that accepts connections, or only refuses them.
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) listen(fd_, 4);
    }
    ~LoopbackPort() { close(fd_); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    unsigned short port() const { return port_; }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
};

class ChromiumProcessStart : public ::testing::Test {
protected:
    void SetUp() override {
        // Short, so that temporary folders below it leave the browser's socket room.
        std::string pattern = (fs::temp_directory_path() / "navorel-cp-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        profile_ = root_ / "profile";
        fs::create_directories(profile_);
        // Stands in for the browser: records that it was started, then exits
        // without opening a port.
        executable_ = root_ / "browser";
        std::ofstream(executable_) << "#!/bin/sh\ntouch '" << (root_ / "started").string() << "'\n";
        fs::permissions(executable_, fs::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The lock as a running browser leaves it, with its socket and cookie links.
    void lockBy(const std::string& holder) {
        fs::create_symlink(holder, profile_ / "SingletonLock");
        fs::create_symlink(root_ / "gone" / "SingletonSocket", profile_ / "SingletonSocket");
        fs::create_symlink("1234567890", profile_ / "SingletonCookie");
    }
    void unlock() {
        for (const char* link : {"SingletonLock", "SingletonSocket", "SingletonCookie"}) fs::remove(profile_ / link);
    }
    bool lockLinksLeft() const {
        for (const char* link : {"SingletonLock", "SingletonSocket", "SingletonCookie"}) {
            if (fs::is_symlink(profile_ / link)) return true;
        }
        return false;
    }
    void writePort(unsigned short port) {
        std::ofstream(profile_ / "DevToolsActivePort") << port << "\n/devtools/browser/live\n";
    }
    auto start(std::function<bool(const fs::path&)> isBrowserProgram = {}) {
        ChromiumProcess::Options options;
        options.executable = executable_;
        options.isBrowserProgram = std::move(isBrowserProgram);
        options.userDataDir = profile_;
        options.startTimeout = std::chrono::seconds(20);
        return ChromiumProcess::start(options);
    }
    bool started() const { return fs::exists(root_ / "started"); }
    bool portFileKept() const { return fs::exists(profile_ / "DevToolsActivePort"); }

    fs::path root_;
    fs::path profile_;
    fs::path executable_;
};

TEST(ChromiumProfileLock, ReadsTheHolderTheLinkNames) {
    struct Case {
        std::string target;  // empty: no link
        std::optional<std::pair<std::string, pid_t>> holder;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"build-host-4242", std::pair<std::string, pid_t>{"build-host", 4242}},
        {"host-0", std::nullopt},
        {"host-12x", std::nullopt},
        {"-12", std::nullopt},
        {"host-", std::nullopt},
        {"host", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string pattern = (fs::temp_directory_path() / "navorel-profile-lock-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path folder(pattern);
        if (!c.target.empty()) fs::create_symlink(c.target, folder / "SingletonLock");
        const auto lock = readChromiumProfileLock(folder);
        ASSERT_EQ(lock.has_value(), c.holder.has_value()) << c.target;
        if (lock) {
            EXPECT_EQ(lock->host, c.holder->first);
            EXPECT_EQ(lock->pid, c.holder->second);
        }
        fs::remove_all(folder);
    }
}

// This test's own program stands in for a browser binary.
bool isThisTestsProgram(const fs::path& program) { return program == fs::canonical("/proc/self/exe"); }

TEST(ChromiumProfileLock, HoldsOnlyForARunningBrowserOfThisHostOrForAnotherHost) {
    struct Case {
        std::string name;
        ChromiumProfileLock lock;
        std::function<bool(const fs::path&)> isBrowserProgram;
        bool holds;
    };
    const auto noProgram = [](const fs::path&) { return false; };
    const Case cases[] = {
        {"a running browser", {thisHostName(), getpid()}, isThisTestsProgram, true},
        // A process id handed on to some other program after the browser ended.
        {"a running process that is no browser", {thisHostName(), getpid()}, noProgram, false},
        {"no judge of programs", {thisHostName(), getpid()}, nullptr, false},
        {"a process we cannot see", {thisHostName(), unseenProcess}, isThisTestsProgram, false},
        {"another host", {thisHostName() + ".elsewhere", unseenProcess}, noProgram, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.lock.holds(c.isBrowserProgram), c.holds) << c.name;
    }
}

TEST(ChromiumProfileLock, AHolderThatNoLongerHoldsIsToldByWhatItIsNow) {
    const std::string self = std::to_string(getpid());
    const std::string unseen = std::to_string(unseenProcess);
    EXPECT_EQ((ChromiumProfileLock{thisHostName(), getpid()}.staleHolder()),
              "process " + self + " runs " + fs::canonical("/proc/self/exe").string() + ", no browser");
    EXPECT_EQ((ChromiumProfileLock{thisHostName(), unseenProcess}.staleHolder()), "process " + unseen + " has ended");
}

TEST(ChromiumProfileLock, TheProgramOfAProcessIsItsExecutable) {
    EXPECT_EQ(programOfProcess(getpid()), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(programOfProcess(unseenProcess), std::nullopt);
}

TEST_F(ChromiumProcessStart, ABrowserWeCannotSeeThatAnswersOnItsPortIsUsed) {
    LoopbackPort live(true);
    lockBy(thisHostName() + "-" + std::to_string(unseenProcess));
    writePort(live.port());

    auto process = start();
    ASSERT_TRUE(process) << process.error();
    EXPECT_EQ(process->endpoint().port, live.port());
    EXPECT_EQ(process->endpoint().browserPath, "/devtools/browser/live");
    EXPECT_EQ(process->pid(), -1);
    process->terminate();  // not ours: nothing to stop
    EXPECT_TRUE(portFileKept());
    EXPECT_FALSE(started());
}

TEST_F(ChromiumProcessStart, ALiveHolderWithoutAnAnsweringPortKeepsTheFolder) {
    LoopbackPort refusing(false);
    for (const std::string& holder : {thisHostName() + "-" + std::to_string(getpid()), std::string("elsewhere-4242")}) {
        SCOPED_TRACE(holder);
        unlock();
        lockBy(holder);
        writePort(refusing.port());
        auto process = start(isThisTestsProgram);
        ASSERT_FALSE(process);
        EXPECT_NE(process.error().find("holds the profile folder"), std::string::npos) << process.error();
        EXPECT_TRUE(portFileKept());
        EXPECT_TRUE(lockLinksLeft());
        EXPECT_FALSE(started());
    }
}

TEST_F(ChromiumProcessStart, ALeftoverPortFileIsClearedAndABrowserStarted) {
    // The port file of a browser that is gone, with its lock left behind or
    // without one: a port that answers is someone else's when no browser
    // holds the folder.
    struct Case {
        std::string name;
        std::optional<std::string> lock;
        bool portAnswers;
    };
    const Case cases[] = {
        {"stale lock, dead port", thisHostName() + "-" + std::to_string(unseenProcess), false},
        // The process the lock names runs, but it is no browser: its id was
        // handed on after the browser ended.
        {"lock naming a live process that is no browser", thisHostName() + "-" + std::to_string(getpid()), false},
        {"no lock, dead port", std::nullopt, false},
        {"no lock, port taken by another program", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlock();
        fs::remove(root_ / "started");
        if (c.lock) lockBy(*c.lock);
        LoopbackPort port(c.portAnswers);
        writePort(port.port());
        // Only the stand-in browser's own program counts as a browser.
        auto process = start();
        ASSERT_FALSE(process);
        EXPECT_EQ(process.error(), "The browser exited before it opened its debugging port.");
        EXPECT_TRUE(started());
        EXPECT_FALSE(portFileKept());
        EXPECT_FALSE(lockLinksLeft());
    }
}

// A temporary folder the browser cannot use would end it as it starts,
// saying nothing of why.
TEST_F(ChromiumProcessStart, ATemporaryFolderTheBrowserCannotUseIsReplacedByOneOfItsOwn) {
    // The stand-in records the temporary folder it was given, and whether
    // that was a folder while it ran.
    std::ofstream(executable_) << "#!/bin/sh\necho \"$TMPDIR\" > '" << (root_ / "given").string() << "'\n"
                               << "[ -d \"$TMPDIR\" ] && touch '" << (root_ / "was-a-folder").string() << "'\n";
    // The browser's socket lies up to 48 bytes below its temporary folder,
    // and a socket's path holds 107.
    ASSERT_LE(root_.native().size(), 57u) << "no room below the test's folder for one that just fits";
    const fs::path shortOne = root_ / "short";
    const fs::path longestKept = root_ / std::string(58 - root_.native().size(), 'k');
    const fs::path missing = root_ / "missing";
    const fs::path file = root_ / "file";
    const fs::path locked = root_ / "locked";
    for (const auto& folder : {shortOne, longestKept, locked}) fs::create_directory(folder);
    std::ofstream(file) << "no folder\n";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* label;
        std::string temporary;
        bool kept;
    };
    const std::vector<Case> cases{
        {"a short one", shortOne, true},
        {"the longest that leaves room", longestKept, true},
        {"one byte longer", longestKept.string() + "k", false},
        {"one of 80 bytes", "/tmp/" + std::string(75, 't'), false},
        {"a missing one", missing, false},
        {"a file", file, false},
        // The superuser writes in it all the same.
        {"one this user cannot write in", locked, geteuid() == 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(root_ / "was-a-folder");
        ChromiumProcess::Options options;
        options.executable = executable_;
        options.userDataDir = profile_;
        options.environment = {{"TMPDIR", c.temporary}};
        auto process = ChromiumProcess::start(options);
        ASSERT_FALSE(process);
        EXPECT_EQ(process.error(), "The browser exited before it opened its debugging port.");

        std::string given;
        std::getline(std::ifstream(root_ / "given"), given);
        if (c.kept) {
            EXPECT_EQ(given, c.temporary);
            continue;
        }
        EXPECT_NE(given, c.temporary);
        EXPECT_LE(given.size() + 48, 107u) << given;
        EXPECT_TRUE(fs::exists(root_ / "was-a-folder")) << given;
        EXPECT_FALSE(fs::exists(given)) << "a browser that did not start leaves no folder behind";
    }
    fs::permissions(locked, fs::perms::owner_all);
}

} // namespace
