// Get Browser Reference and Run AppleScript run whole: the user's lines
// composed with the shipped template and family library and run by the
// AppleScript interpreter against a browser held in memory.
#include "support/InMemoryBrowsersTest.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

class BrowserActionsEndToEnd : public InMemoryBrowsersTest<> {
protected:
    BrowserActionsEndToEnd() {
        // The workflow tool is in front, Chrome right behind it.
        systemEvents->setProcesses({{"Shortcuts", "com.apple.shortcuts", true, true, {}, {}},
                                    {"Google Chrome", "com.google.chrome", false, true, {}, {}}});
        ChromiumWindow window;
        window.tabs = {ChromiumTab{.id = "n1", .title = "News", .url = "https://news.example/"},
                       ChromiumTab{.id = "m1", .title = "Mail \"inbox\"", .url = "https://mail.example/"}};
        chromeBrowser->addWindow(window);
    }

    std::expected<IntentResult, ActionFailure> runScript(const std::string& script) {
        return env.run("QxNv_Release_RunAppleScript", {{"targetContext", entityJSON(chrome)}, {"script", script}});
    }

    // The JSON text the action answered, read back.
    json returned(const std::string& script) {
        const auto outcome = runScript(script);
        EXPECT_TRUE(outcome) << (outcome ? "" : toJSON(outcome.error()).dump());
        if (!outcome || !outcome->value() || !outcome->value()->is_string()) return "no text answered";
        return json::parse(outcome->value()->get<std::string>());
    }
};

} // namespace

TEST_F(BrowserActionsEndToEnd, RunAppleScriptAnswersReturnValueAsJSON) {
    struct Case {
        const char* label;
        std::string script;
        json expected;
    };
    const std::vector<Case> cases{
        {"never set", "", json::array()},
        {"only a comment", "-- set RETURN_VALUE to 1", json::array()},
        {"a number", "set RETURN_VALUE to 123", 123},
        {"a list of texts", "set RETURN_VALUE to {\"a\", \"list\", \"of\", \"strings\"}",
         json::array({"a", "list", "of", "strings"})},
        {"the browser's own values", "set RETURN_VALUE to title of tabs of front window",
         json::array({"News", "Mail \"inbox\""})},
        {"a family library handler", "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()\n"
                                     "set RETURN_VALUE to FRONT_TAB_ID",
         "n1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(returned(c.script), c.expected);
    }
}

TEST_F(BrowserActionsEndToEnd, ATextComesBackJSONEncodedWithItsQuotes) {
    const auto outcome = runScript("set RETURN_VALUE to title of tab 2 of front window");

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_EQ(outcome->value(), json(R"("Mail \"inbox\"")"));
}

TEST_F(BrowserActionsEndToEnd, TheUsersOwnSuccessAndFailureReturnsGoThroughTheTemplatesHandlers) {
    EXPECT_EQ(failureOf(runScript("return failure(5)")), "AppleScriptRuntimeError.tabNotFound");

    // Its own success reply carries no returnValue record.
    EXPECT_EQ(failureOf(runScript("return success(1)")), "String.StringError.unableToDecodeJSON");
    // A tab that is not there is the tab's own failure: the browser is there.
    EXPECT_EQ(failureOf(runScript("set RETURN_VALUE to title of tab 9 of front window")),
              "AppleScriptRuntimeError.tabNotFound");
}

TEST_F(BrowserActionsEndToEnd, GetBrowserReferenceResolvesTheFrontmostBrowser) {
    const auto outcome = env.run("QxNv_Release_GetBrowserReference", json::object());

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_EQ(outcome->value()->at("id"), "com.google.chrome");
    EXPECT_EQ(IntentValueTraits<TargetContext>::decode(*outcome->value()), chrome);
}
