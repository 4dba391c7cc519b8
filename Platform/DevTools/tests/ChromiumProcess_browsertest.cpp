#include "BrowserTesting/TestBrowser.h"
#include "DevTools/ChromiumProcess.h"
#include "DevTools/ChromiumProfileLock.h"
#include "DevTools/DevToolsConnection.h"
#include "SocketFolders/SocketFolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// Under a temporary folder as long as CI runners and sandboxes set, the
// browser would end as it starts: its single-instance socket would not fit
// in a socket address. So it would in one that is missing.
TEST(ChromiumProcess, UnderATemporaryFolderItCannotUseTheBrowserStartsWithOneOfItsOwn) {
    std::string pattern = (fs::temp_directory_path() / "navorel-long-tmpdir-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root(pattern);
    // 80 bytes, or a little more where ours is that long already.
    const fs::path longTemporary = root / std::string(std::max<std::size_t>(79, root.native().size() + 1) - root.native().size(), 't');
    fs::create_directories(longTemporary);
    const fs::path missing = root / "missing";

    for (const auto& temporary : {longTemporary, missing}) {
        SCOPED_TRACE(temporary);
        fs::remove_all(root / "profile");
        ChromiumProcess::Options options;
        options.executable = *TestBrowser::chromiumExecutable();
        options.userDataDir = root / "profile";
        options.headless = true;
        options.dieWithParent = true;
        options.environment = {{"TMPDIR", temporary.string()}, {"XDG_CONFIG_HOME", (root / "config").string()}};
        auto browser = ChromiumProcess::start(options);
        ASSERT_TRUE(browser) << browser.error();
        const fs::path folder = browser->temporaryFolder();
        ASSERT_FALSE(folder.empty());
        const auto socket = fs::read_symlink(options.userDataDir / "SingletonSocket");
        EXPECT_EQ(socket.parent_path().parent_path(), folder);
        EXPECT_TRUE(socketPathFits(socket)) << socket;
        auto connection = DevToolsConnection::connect("127.0.0.1", browser->endpoint().port, browser->endpoint().browserPath);
        ASSERT_TRUE(connection);
        EXPECT_TRUE((*connection)->call("Browser.getVersion", nlohmann::json::object()));

        browser->terminate();
        EXPECT_FALSE(fs::exists(folder));
    }
    EXPECT_TRUE(fs::is_empty(longTemporary));
    EXPECT_FALSE(fs::exists(missing));
    fs::remove_all(root);
}

} // namespace
