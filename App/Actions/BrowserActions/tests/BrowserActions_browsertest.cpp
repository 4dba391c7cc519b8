// Run AppleScript against a private headless Chromium: the user's lines see
// the real browser, checked against the browser's own view.
#include "BrowserTesting/TestPageServer.h"
#include "ScriptedBrowserTesting/ScriptedChromium.h"
#include "support/ActionEnvironment.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

const TargetContext chromium(ScriptedChromium::bundleIdentifier, "Chromium");

class BrowserActionsBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = ScriptedChromium::start();
        ASSERT_TRUE(started) << started.error();
        harness = std::move(*started).release();
        pages = new TestPageServer;
        pages->setPage("/quoted", {.body = "<title>Say \"hello\"</title><p>page</p>"});
    }
    static void TearDownTestSuite() {
        delete pages;
        delete harness;
    }

    void SetUp() override { ASSERT_NE(harness, nullptr); }

    static inline ScriptedChromium* harness = nullptr;
    static inline TestPageServer* pages = nullptr;
    ActionEnvironment env;
    DependencyOverride<ScriptHostKey> interpreter{harness ? harness->scriptHost() : nullptr};
};

} // namespace

TEST_F(BrowserActionsBrowserTest, RunAppleScriptAnswersReturnValueAsJSONFromTheBrowser) {
    const std::string url = pages->url("/quoted");
    const std::string tab = harness->openPage(url, "Say \"hello\"");
    ASSERT_FALSE(tab.empty());

    const auto outcome = env.run("QxNv_Release_RunAppleScript",
                                 {{"targetContext", entityJSON(chromium)},
                                  {"script", "-- every page tab, with the handlers of the library\n"
                                             "set RETURN_VALUE to {}\n"
                                             "repeat with w in windows\n"
                                             "  repeat with t in tabs of w\n"
                                             "    set end of RETURN_VALUE to {title of t, URL of t}\n"
                                             "  end repeat\n"
                                             "end repeat\n"
                                             "set tabData to my makeDetailedBrowserTabDataForID(\"" + tab + "\")\n"
                                             "set end of RETURN_VALUE to textContent of tabData"}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    ASSERT_TRUE(outcome->value() && outcome->value()->is_string());
    const auto returned = json::parse(outcome->value()->get<std::string>());
    ASSERT_TRUE(returned.is_array()) << returned.dump();
    ASSERT_FALSE(returned.empty());
    EXPECT_EQ(returned.back(), "page");
    std::multiset<ScriptedChromium::PageTab> seen;
    for (std::size_t i = 0; i + 1 < returned.size(); ++i) seen.insert({returned[i].at(0).get<std::string>(), returned[i].at(1).get<std::string>()});
    EXPECT_EQ(seen, harness->pageTabs());
    EXPECT_TRUE(seen.contains({"Say \"hello\"", url}));
}
