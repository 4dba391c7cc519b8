// The front end and the application when the application's own browser
// profile holds the lock a browser left behind: after a killed session the
// process id it names may belong to any program by now.
#include "BrowserTesting/TestBrowser.h"
#include "DevTools/ChromiumProfileLock.h"
#include "support/ActionsSession.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/FileContents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace navorel;
using namespace navorel::testing;

namespace own_profile_lock {

const std::string chromium = "org.chromium.chromium";

TEST(OwnProfileLock, ALockOfAProgramThatIsNoBrowserIsTakenOverAndOneOfARunningBrowserIsKept) {
    struct Holder {
        std::string name;
        // Starts the process the lock names; its id.
        std::function<pid_t()> start;
        bool browserStarts;
    };
    std::unique_ptr<ChildProcess> sleeper;
    std::unique_ptr<TestBrowser> browser;
    const Holder holders[] = {
        {"a running program that is no browser",
         [&] {
             sleeper = ChildProcess::start({"/bin/sleep", "600"});
             return sleeper ? sleeper->pid() : -1;
         },
         true},
        // Holds the folder for real, and answers no port of the folder's.
        {"a running browser",
         [&] {
             auto started = TestBrowser::start();
             if (!started) return -1;
             browser = std::move(*started);
             return browser->pid();
         },
         false},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        ActionsSession session;
        // The application's lines go to its log file, where the take-over is read.
        session.setVariable("NAVOREL_LOG_STDERR", "1");
        const pid_t pid = holder.start();
        ASSERT_GT(pid, 0);
        std::filesystem::create_directories(session.ownProfile(chromium));
        std::filesystem::create_symlink(thisHostName() + "-" + std::to_string(pid),
                                        session.ownProfile(chromium) / "SingletonLock");

        const auto run = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});

        if (holder.browserStarts) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(run.value().is_array()) << run.out;
            const auto lock = readChromiumProfileLock(session.ownProfile(chromium));
            ASSERT_TRUE(lock);
            EXPECT_NE(lock->pid, pid) << "the new browser holds the folder";
            // The log says what the process the lock named is now.
            const std::string log = fileContents(session.root() / "state" / "navorel" / "navorel.log");
            EXPECT_NE(log.find("process " + std::to_string(pid) + " runs " +
                               std::filesystem::canonical("/bin/sleep").string() + ", no browser"),
                      std::string::npos)
                << log;
        } else {
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_NE(run.errorMessage().find("(process " + std::to_string(pid) + " on " + thisHostName() +
                                              ") holds the profile folder"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(readChromiumProfileLock(session.ownProfile(chromium))->pid, pid);
            // The holder is left as it was.
            auto connection = browser->connect();
            ASSERT_TRUE(connection);
            EXPECT_TRUE((*connection)->call("Browser.getVersion", nlohmann::json::object()));
        }
    }
}

// A browser that holds the application's own profile folder for real, but
// was started without a debugging port (by hand, or by another program):
// the error names its process and the folder, and tells to quit it, since
// the application then starts it there with a port. The browser is left
// running.
TEST(OwnProfileLock, ABrowserInTheOwnProfileWithoutAPortIsNamedWithItsFolderAndLeftRunning) {
    const auto chromiumProgram = TestBrowser::chromiumExecutable();
    ASSERT_TRUE(chromiumProgram) << "Chromium is not installed";
    ActionsSession session;
    const auto profile = session.ownProfile(chromium);
    std::filesystem::create_directories(profile);
    const auto browser = ChildProcess::start({chromiumProgram->string(), "--headless=new", "--no-sandbox", "--disable-gpu",
                                              "--no-first-run", "--user-data-dir=" + profile.string(), "about:blank"},
                                             {{"HOME", session.root().string()}});
    ASSERT_TRUE(browser);
    ASSERT_TRUE(navorel::testing::eventually([&] { return readChromiumProfileLock(profile).has_value(); },
                                             navorel::testing::fixtureStartLimit))
        << "the browser never locked its profile folder";

    const auto run = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});

    EXPECT_EQ(run.status, 1) << run.out;
    for (const std::string& part : {"Chromium (process " + std::to_string(browser->pid()) +
                                        ") is running in Navorel's own profile folder " + profile.string() +
                                        " without a remote-debugging port",
                                    std::string("Quit it, so that Navorel can start it with one.")}) {
        EXPECT_NE(run.errorMessage().find(part), std::string::npos) << run.err;
    }
    EXPECT_TRUE(browser->isRunning());
    EXPECT_EQ(readChromiumProfileLock(profile)->pid, browser->pid());
}

} // namespace own_profile_lock
