// Runs through the shipped template and family library in the AppleScript
// interpreter, against a browser held in memory.
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "RunningAppleScript/Scriptacular.h"
#include "ScriptedBrowserTesting/InMemoryBrowser.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "ScriptInterpreter/SystemEvents.h"
#include "support/InstalledBrowsers.h"
#include "support/RunEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Wires the in-memory browser in under Chrome's bundle identifier and a fake System Events under
// its own identifier. The interpreter host is installed for ScriptHostKey, so scripts created here
// run through it.
class ScriptRunEndToEndTest : public ::testing::Test {
protected:
    ScriptRunEndToEndTest() {
        // Copying the shared_ptr lets the factory lambda keep the browser alive without capturing
        // this.
        auto model = browser;
        applications->add("com.google.chrome", "Google Chrome",
                          [model] { return makeChromiumApplication("Google Chrome", model); });
        auto events = systemEvents;
        applications->add(systemEventsBundleIdentifier, "System Events",
                          [events] { return makeSystemEventsApplication(events); });
        // The workflow tool is in front, the browser right behind it.
        systemEvents->setProcesses({{"Shortcuts", "com.apple.shortcuts", true, true, {}, {}},
                                    {"Google Chrome", "com.google.chrome", false, true, {}, {}}});
    }

    std::shared_ptr<InMemoryBrowser> browser = std::make_shared<InMemoryBrowser>("124.0.6367.60");
    std::shared_ptr<FakeSystemEvents> systemEvents = std::make_shared<FakeSystemEvents>();
    std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
    RunEnvironment env;
    // The host gets the registered applications and a VirtualScriptClock in place of the system
    // clock.
    DependencyOverride<ScriptHostKey> interpreter{std::make_shared<InterpreterScriptHost>(
        InterpreterScriptHost::Configuration{applications, std::make_shared<VirtualScriptClock>(), {}})};

    // One window with two tabs; the first tab is the one the front-tab tests read.
    void openWindowWithTwoTabs() {
        ChromiumWindow window;
        window.tabs = {ChromiumTab{.title = "Example", .url = "https://example.com/"},
                       ChromiumTab{.title = "News", .url = "https://news.example/"}};
        browser->addWindow(window);
    }
};

TEST_F(ScriptRunEndToEndTest, TabsOfTheFrontmostBrowser) {
    openWindowWithTwoTabs();
    // The focussed target makes the run work out which browser sits behind the front process, and
    // afterwards targetContext names Chrome.
    auto runner = Scriptacular::create(windowCountGuardSnippet() + "\nreturn success(my getListOfTabs())", {}, "",
                                       TargetContext::focussed(), false);

    const auto tabs = runner->runReturningTabDataList();

    ASSERT_TRUE(tabs) << tabs.error();
    ASSERT_EQ(tabs->size(), 2u);
    EXPECT_EQ((*tabs)[0].tabTitle, "Example");
    EXPECT_EQ((*tabs)[1].tabURL, "https://news.example/");
    EXPECT_EQ(runner->targetContext, chrome);
    // Detection hid the workflow tool for a moment and brought it back.
    EXPECT_TRUE(systemEvents->processes()->at(0).frontmost);
    // The run leaves no temp files behind.
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

TEST_F(ScriptRunEndToEndTest, JavascriptInTheFrontTab) {
    openWindowWithTwoTabs();
    // The page script ignores the code it is given and returns the tab title and a number;
    // runReturningStrings hands both back as text.
    browser->setPageScript([](const ChromiumTab& tab, InMemoryPage&, const std::string&) {
        return InMemoryPageOutcome::returning(nlohmann::json::array({tab.title, 42}));
    });
    auto runner = Scriptacular::create(frontTabJavascriptPayload(), {}, "return document.title", chrome, false);

    // The run must delete its JavaScript temp file as well, as the check after it shows.
    const auto texts = runner->runReturningStrings();

    ASSERT_TRUE(texts) << texts.error();
    EXPECT_THAT(*texts, ElementsAre("Example", "42"));
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

// No window is opened, so the window-count guard fails and its code maps to noOpenWindows.
TEST_F(ScriptRunEndToEndTest, FailureCodeOfAScript) {
    auto runner = Scriptacular::create(windowCountGuardSnippet() + "\nreturn success(my getListOfTabs())", {}, "",
                                       chrome, false);

    const auto tabs = runner->runReturningTabDataList();

    ASSERT_FALSE(tabs);
    EXPECT_EQ(tabs.error(), AppleScriptRuntimeError::noOpenWindows);
}

// Vivaldi is not among the registered applications, so the run fails with browserNotFound instead
// of a script error.
TEST_F(ScriptRunEndToEndTest, ABrowserThatIsNotThereIsNotFound) {
    const TargetContext vivaldi("com.vivaldi.vivaldi", "Vivaldi");
    auto runner = Scriptacular::create("return success(my getListOfTabs())", {}, "", vivaldi, false);

    const auto tabs = runner->runReturningTabDataList();

    ASSERT_FALSE(tabs);
    EXPECT_EQ(tabs.error(), ScriptacularError::browserNotFound);
}

} // namespace
