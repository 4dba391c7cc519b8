// A windowed Chromium in a desktop session (openbox, a session bus, the
// accessibility bus), driven through the real front end and application, and
// driven again by the next application after the first one quit: one the
// person started as the README says, and the one the application started
// itself. Chromium rewrites the titles of its processes there, so the
// application has to find the browser's profile folder without them.
#include "TestSupport/AccessibilityDesktop.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/Eventually.h"
#include "support/ActionsSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string chromium = "org.chromium.chromium";

class WindowedChromium : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = AccessibilityDesktop::start(1024, 768, &why);
        ASSERT_TRUE(desktop) << why;
        ASSERT_TRUE(desktop->startWindowManager(&why)) << why;
        session.emplace(desktop->display());
    }

    void TearDown() override {
        if (session) session->quitApplication();
        personsBrowser.reset();
        session.reset();
    }

    // Starts `chromium` from the PATH as the README tells a person to, in a
    // profile folder the session's application may drive.
    void startChromiumAsTheReadmeSays(const fs::path& profile) {
        std::vector<std::string> arguments{"chromium", "--user-data-dir=" + profile.string(), "--remote-debugging-port=0"};
        // Chromium refuses its sandbox to root.
        if (::geteuid() == 0) arguments.push_back("--no-sandbox");
        std::map<std::string, std::optional<std::string>> environment;
        for (const auto& entry : session->environment()) {
            const auto equals = entry.find('=');
            environment[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        personsBrowser = ChildProcess::start(arguments, environment);
        ASSERT_TRUE(personsBrowser);
        ASSERT_TRUE(eventually([&] { return fs::exists(profile / "DevToolsActivePort"); }, navorel::testing::fixtureStartLimit))
            << "Chromium never opened its debugging port";
    }

    FrontEndRun runJavaScript(const json& tab, const std::string& code) {
        return session->run("QxNv_Release_RunJavascriptInTab", {{"targetContext", chromium},
                                                                {"tabSelection", "specificTab"},
                                                                {"targetTab", tab},
                                                                {"jsCode", code}});
    }

    bool listsTab(const json& tab) {
        const auto list = session->run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});
        EXPECT_EQ(list.status, 0) << list.err;
        for (const auto& listed : list.value()) {
            if (listed.value("fullID", "") == tab.value("fullID", "?")) return true;
        }
        ADD_FAILURE() << "the tab " << tab.dump() << " is not in " << list.out;
        return false;
    }

    // Lists, creates a tab and runs JavaScript in it; then, twice, lets the
    // application quit and has the next one find the same tab and page.
    void driveAcrossApplicationRestarts() {
        // A browser just started shows its first tab a moment after its port
        // opened; until its port is there, listing fails.
        FrontEndRun first;
        ASSERT_TRUE(eventually([&] {
            first = session->run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});
            return first.status == 0 && !first.value().empty();
        }, 30s)) << "a windowed browser shows a tab: " << first.out << first.err;

        const auto created = session->run("QxNv_Release_CreateTab", {{"targetContext", chromium}});
        ASSERT_EQ(created.status, 0) << created.err;
        const json tab = created.value();
        ASSERT_TRUE(tab.is_object()) << created.out;

        const auto marked = runJavaScript(tab, "window.navorelMark = 'kept'; return 6 * 7");
        ASSERT_EQ(marked.status, 0) << marked.err;
        EXPECT_NE(marked.value().dump().find("42"), std::string::npos) << marked.out;

        for (int restart = 1; restart <= 2; ++restart) {
            SCOPED_TRACE("after restart " + std::to_string(restart));
            ASSERT_TRUE(session->quitApplication());
            EXPECT_TRUE(listsTab(tab));
            // The same page: what the first application's script left in it.
            const auto read = runJavaScript(tab, "return window.navorelMark");
            EXPECT_EQ(read.status, 0) << read.err;
            EXPECT_NE(read.value().dump().find("kept"), std::string::npos) << read.out;
        }
    }

    std::unique_ptr<AccessibilityDesktop> desktop;
    std::optional<ActionsSession> session;
    std::unique_ptr<ChildProcess> personsBrowser;
};

TEST_F(WindowedChromium, OneThePersonStartedWithAProfilePathWithSpacesIsDrivenByEveryApplication) {
    const fs::path profile = session->ownProfile(chromium).parent_path() / "my everyday --profile";
    ASSERT_NO_FATAL_FAILURE(startChromiumAsTheReadmeSays(profile));

    driveAcrossApplicationRestarts();
    // Driven, not replaced: the application never started a browser of its own.
    EXPECT_FALSE(fs::exists(session->ownProfile(chromium)));
}

TEST_F(WindowedChromium, TheApplicationsOwnBrowserOutlivesItAndIsDrivenByTheNextOne) {
    driveAcrossApplicationRestarts();
    EXPECT_TRUE(fs::exists(session->ownProfile(chromium) / "DevToolsActivePort"));
}

} // namespace
