// The installed programs: `cmake --install` into a temporary prefix, then an
// action through the installed front end, which finds the installed
// application beside itself.

#include "support/ActionsSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct TemporaryPrefix {
    fs::path path;
    TemporaryPrefix() {
        char pattern[] = "/tmp/navorel-install-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TemporaryPrefix() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

} // namespace

TEST(Install, TheInstalledFrontEndRunsAnActionThroughTheInstalledApplication) {
    TemporaryPrefix prefix;
    ActionsSession session;
    const auto installed = session.runProgram({NAVOREL_CMAKE, "--install", NAVOREL_BUILD_DIR, "--prefix", prefix.path.string()});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    for (const char* file : {"bin/navorel", "bin/navorel-actions", "share/applications/com.fernquill.navorel.desktop",
                             "share/applications/com.fernquill.navorel.notification.desktop",
                             "share/icons/hicolor/scalable/apps/com.fernquill.navorel.svg"}) {
        EXPECT_TRUE(fs::exists(prefix.path / file)) << file;
    }
    // The entry notices name as their sender starts the application as a click on a notice does.
    std::ifstream entry(prefix.path / "share/applications/com.fernquill.navorel.notification.desktop");
    std::set<std::string> lines;
    for (std::string line; std::getline(entry, line);) lines.insert(line);
    EXPECT_TRUE(lines.contains("Exec=navorel --launched-from-notification"));
    EXPECT_TRUE(lines.contains("NoDisplay=true"));

    const json browser = {{"type", "TargetContext"}, {"id", "org.example.browser"}, {"name", "Example"}};
    const auto run = session.runProgram({(prefix.path / "bin" / "navorel-actions").string(), "run", "GetBrowserReference",
                                         "--param", "targetContext=" + browser.dump()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.value()["id"], "org.example.browser");
    EXPECT_TRUE(session.quitApplication());
}
