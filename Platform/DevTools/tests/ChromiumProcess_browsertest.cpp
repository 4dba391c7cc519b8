#include "BrowserTesting/TestBrowser.h"
#include "DevTools/ChromiumProcess.h"
#include "DevTools/ChromiumProfileLock.h"
#include "DevTools/DevToolsConnection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

using namespace navorel;

namespace {
namespace fs = std::filesystem;

// Asked to start a browser in a folder where one already runs, we use the
// running one and leave its port file in place, whether or not we can see
// its process.
TEST(ChromiumProcess, StartingInTheFolderOfALiveBrowserUsesThatBrowser) {
    for (const bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "its process is one we see" : "its process is in another namespace");
        auto live = TestBrowser::start();
        ASSERT_TRUE(live) << live.error();
        const fs::path profile = (*live)->userDataDir();
        if (!seen) {
            // What a browser in another process namespace looks like from
            // here: its lock names a process we cannot find.
            fs::remove(profile / "SingletonLock");
            fs::create_symlink(thisHostName() + "-" + std::to_string(0x3fffffff), profile / "SingletonLock");
        }

        ChromiumProcess::Options options;
        options.executable = *TestBrowser::chromiumExecutable();
        options.userDataDir = profile;
        options.headless = true;
        options.dieWithParent = true;
        auto again = ChromiumProcess::start(options);
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->pid(), -1);
        EXPECT_EQ(again->endpoint().port, (*live)->endpoint().port);
        EXPECT_EQ(again->endpoint().browserPath, (*live)->endpoint().browserPath);
        EXPECT_TRUE(fs::exists(profile / "DevToolsActivePort"));

        auto connection = DevToolsConnection::connect("127.0.0.1", again->endpoint().port, again->endpoint().browserPath);
        ASSERT_TRUE(connection);
        EXPECT_TRUE((*connection)->call("Browser.getVersion", nlohmann::json::object()));
    }
}

} // namespace
