/*
 * Runs each action's AppleScript lines through the script test bed for both browser families and
 * checks the JSON the scripts answer, their failure codes, and what they did to the in-memory
 * browser. Every test starts from the same two windows built in SetUp. Each test goes through run,
 * which passes the parameter as the bundle identifier along with optional arguments and page
 * JavaScript. tabID builds the identifier form each family uses, so the same expectation holds for
 * both.
 */
#include "support/ScriptTestBed.h"

#include <gtest/gtest.h>

namespace navorel::testing {
namespace {

// Each action's lines run against both families: front window (two tabs,
// the second active) and a private window behind it.
class ActionScripts : public ::testing::TestWithParam<std::string> {
protected:
    // Window order matters to several tests: front is added first and stays first until a test
    // focuses back. activeTabIndex is 1-based, so tab "Two" is active.
    void SetUp() override {
        front = bed.browser->addWindow({.activeTabIndex = 2,
                                        .tabs = {{.title = "One", .url = "https://one.example/"},
                                                 {.title = "Two", .url = "https://two.example/"}}});
        back = bed.browser->addWindow({.incognito = true, .tabs = {{.title = "Secret", .url = "https://secret.example/"}}});
    }
    bool safari() const { return GetParam() == "com.apple.safari"; }
    // The browser's own identifier of a tab, as the entities carry it.
    std::string tabID(std::int64_t window, int index) const {
        auto w = *bed.browser->window(window);
        // The Safari form is built from the window id and the 1-based index, so window 3, tab 2
        // gives "3:2". Other families use the stored id of tab index-1.
        if (safari()) return std::to_string(window) + ":" + std::to_string(index);
        return w.tabs[static_cast<std::size_t>(index - 1)].id;
    }
    ScriptCompletion run(const std::string& payload, std::vector<std::pair<std::string, std::string>> args = {},
                         const std::string& javascript = "") {
        return bed.runAction(GetParam(), payload, std::move(args), javascript);
    }

    ScriptTestBed bed;
    // Zero until SetUp assigns the ids returned by addWindow.
    std::int64_t front = 0, back = 0;
};

// The record is taken before the tab closes, then its id is overwritten with "0". The closed tab
// is the active "Two", leaving one tab in the front window.
TEST_P(ActionScripts, CloseTabClosesTheFrontTabAndAnswersItsRecordWithIdentifierZero) {
    auto data = successPayload(run(windowCountGuard() + "\n" + frontVarsLine() +
                                   "\nset tabData to my makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)\nset tabID of "
                                   "tabData to \"0\"\nclose FRONT_TAB\n\nreturn success(tabData)"));
    EXPECT_EQ(data["tabID"], "0");
    EXPECT_EQ(data["tabTitle"], "Two");
    EXPECT_EQ(data["tabURL"], "https://two.example/");
    EXPECT_EQ(data["isPrivate"], false);
    EXPECT_EQ(data["htmlContent"], "");
    EXPECT_EQ(bed.browser->window(front)->tabs.size(), 1u);
}

TEST_P(ActionScripts, SpecificTabLinesFindTheTabOrAnswerFailureFive) {
    auto lines = [&](const std::string& id) {
        return windowCountGuard() + "\nset tabID to \"" + id +
               "\"\nset nativeObjects to my findNativeTabAndWindowForTabID(tabID)\nif nativeObjects is missing value or "
               "nativeObjects is null then\n  return failure(5)\nend if\n\nset {nativeTab, nativeWindow} to "
               "nativeObjects\nmy focusTabAndWindow(nativeTab, nativeWindow)\n\nreturn success(my "
               "makeBrowserTabData(nativeTab, nativeWindow, null))";
    };
    // Focusing the private tab moves its window to the front of the order and activates the
    // browser exactly once.
    auto data = successPayload(run(lines(tabID(back, 1))));
    EXPECT_EQ(data["tabTitle"], "Secret");
    EXPECT_EQ(data["isPrivate"], true);
    EXPECT_EQ(bed.browser->windows().front().id, back);
    EXPECT_EQ(bed.browser->activationCount(), 1);
    // Both a missing tab index in an existing window and an unknown window must end in the lines'
    // failure(5).
    EXPECT_EQ(failureCode(run(lines(safari() ? std::to_string(front) + ":7" : "999"))), 5);
    EXPECT_EQ(failureCode(run(lines(safari() ? "424242:1" : "424242"))), 5);
}

TEST_P(ActionScripts, WindowCountGuardAnswersFailureTwoWithoutWindows) {
    ScriptTestBed empty;
    // The empty bed has no windows, so the guard returns failure(2) before getFrontVars runs.
    auto completion = empty.runAction(GetParam(), windowCountGuard() + "\n" + frontVarsLine() + "\nreturn success(FRONT_TAB_ID)");
    EXPECT_EQ(failureCode(completion), 2);
    EXPECT_EQ(completion.reply->at(1), "");  // no window: no version
}

TEST_P(ActionScripts, LinesThatFallThroughAnswerFailureZeroWithTheVersion) {
    // Lines without a return still get a failure reply with code 0. Its second element is "124"
    // here but empty in the windowless bed above.
    auto completion = run("set x to 1");
    EXPECT_EQ(failureCode(completion), 0);
    EXPECT_EQ(completion.reply->at(1), "124");
}

TEST_P(ActionScripts, DetailsOfTheFrontTabCarryThePageContent) {
    auto data = successPayload(run(windowCountGuard() + "\n" + frontVarsLine() +
                                   "\nreturn success(my makeDetailedBrowserTabDataForID(FRONT_TAB_ID))"));
    EXPECT_EQ(data["tabTitle"], "Two");
    EXPECT_TRUE(data.contains("htmlContent") && data.contains("pageSelectionHTML"));
    // The unknown identifier makes the detailed lookup answer missing value, which these lines
    // turn into failure(5).
    auto missing = run(windowCountGuard() + "\nset tabData to my makeDetailedBrowserTabDataForID(\"" +
                       std::string(safari() ? "11:9" : "31337") +
                       "\")\nif tabData is missing value or tabData is null then\n  return failure(5)\nend "
                       "if\n\nreturn success(tabData)");
    EXPECT_EQ(failureCode(missing), 5);
}

TEST_P(ActionScripts, CreateTabInEachKindOfWindow) {
    auto inFront = successPayload(run(windowCountGuard() + "\n" + frontVarsLine() +
                                      "\nset newTab to my createTabInWindow(FRONT_WINDOW, null)\nreturn success(my "
                                      "makeBrowserTabData(newTab, FRONT_WINDOW, null))"));
    // The new tab is appended and made active, so it is index 3 and carries the identifier tabID
    // builds for that slot.
    EXPECT_EQ(bed.browser->window(front)->tabs.size(), 3u);
    EXPECT_EQ(bed.browser->window(front)->activeTabIndex, 3);
    EXPECT_EQ(inFront["tabID"], tabID(front, 3));

    // make document opens a third, non-private window.
    auto inNew = successPayload(run("set newWindow to make document\nset newTab to first item in tabs of "
                                    "newWindow\nreturn success(my makeBrowserTabData(newTab, newWindow, null))"));
    EXPECT_EQ(bed.browser->windows().size(), 3u);
    EXPECT_EQ(inNew["isPrivate"], false);

    auto inBack = successPayload(run(specificWindowSnippet(std::to_string(back)) +
                                     "\nset newTab to my createTabInWindow(REQUESTED_WINDOW, null)\nreturn success(my "
                                     "makeBrowserTabData(newTab, REQUESTED_WINDOW, null))"));
    // A tab created in the incognito window is reported as private.
    EXPECT_EQ(inBack["isPrivate"], true);
    // specificWindowSnippet itself answers failure(7) for an unknown window id.
    EXPECT_EQ(failureCode(run(specificWindowSnippet("5555") + "\nreturn success(true)")), 7);
}

TEST_P(ActionScripts, TabListCoversEveryWindowWithTheWindowsPrivacy) {
    // Tabs are listed window by window in window order: the two front tabs, then the private one.
    auto tabs = successPayload(run("return success(my getListOfTabs())"));
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0]["tabTitle"], "One");
    EXPECT_EQ(tabs[2]["isPrivate"], true);
    EXPECT_EQ(tabs[1]["tabID"], tabID(front, 2));
}

TEST_P(ActionScripts, OpenURLReadsTheArgumentWhateverItsCase) {
    std::vector<std::pair<std::string, std::string>> args{{"newUrl", "https://new.example/a?b=c"}};
    // The argument is named newUrl while the lines say newURL. AppleScript identifiers ignore
    // case, so both name the same variable.
    auto data = successPayload(run(windowCountGuard() + "\n" + frontVarsLine() +
                                       "\nset URL of FRONT_TAB to newURL\n\nset returnValue to my "
                                       "makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)\nset tabTitle of returnValue "
                                       "to newURL\nreturn success(returnValue)",
                                   args));
    EXPECT_EQ(data["tabTitle"], "https://new.example/a?b=c");
    // tabs[1] is the active tab, the one FRONT_TAB refers to.
    EXPECT_EQ(bed.browser->window(front)->tabs[1].url, "https://new.example/a?b=c");

    auto created = successPayload(run(specificWindowSnippet(std::to_string(back)) +
                                          "\nset newTab to my createTabInWindow(REQUESTED_WINDOW, newURL)\nset "
                                          "returnValue to my makeBrowserTabData(newTab, REQUESTED_WINDOW, null)\nset "
                                          "tabTitle of returnValue to newURL\n\nreturn success(returnValue)",
                                      args));
    EXPECT_EQ(created["tabURL"], "https://new.example/a?b=c");
    // The new tab in the private window is the last one and carries the argument as its URL.
    EXPECT_EQ(bed.browser->window(back)->tabs.back().url, "https://new.example/a?b=c");
}

TEST_P(ActionScripts, ReloadAndPageActionsRunTheJavascriptFileAndPoll) {
    // The stub page gives the reload script the default outcome and answers the title, an array
    // and an object for any other source.
    bed.browser->setPageScript([](const ChromiumTab& tab, InMemoryPage&, const std::string& source) {
        if (source.find("document.location.reload()") != std::string::npos) return InMemoryPageOutcome{};
        return InMemoryPageOutcome::returning({tab.title, nlohmann::json::array({1, true}), nlohmann::json::object()});
    });
    auto reload = successPayload(run(frontTabJavascriptPayload(), {}, "document.location.reload()"));
    EXPECT_EQ(reload, nlohmann::json::array({"res01HZEMPTY"}));
    auto page = successPayload(run(specificTabJavascriptPayload(tabID(back, 1)), {}, "return [getLinks()]"));
    // The stub's title, [1, true] and {} come back as the four strings "Secret", "1", "true" and
    // "".
    EXPECT_EQ(page, nlohmann::json::array({"Secret", "1", "true", ""}));
    EXPECT_EQ(failureCode(run(specificTabJavascriptPayload(safari() ? "99:1" : "99"), {}, "return 1")), 5);
}

TEST_P(ActionScripts, PageChangesAndSlowPagesAnswerFailuresFourAndZero) {
    bed.browser->setPageScript([](const ChromiumTab&, InMemoryPage&, const std::string& source) {
        // Sources that mention navigate leave the page; all others never finish.
        if (source.find("navigate") != std::string::npos) return InMemoryPageOutcome{InMemoryPageOutcome::Kind::navigatesAway, {}};
        return InMemoryPageOutcome{InMemoryPageOutcome::Kind::neverFinishes, {}};
    });
    EXPECT_EQ(failureCode(run(frontTabJavascriptPayload(), {}, "navigate()")), 4);
    double before = bed.clock->slept();
    EXPECT_EQ(failureCode(run(frontTabJavascriptPayload(), {}, "return new Promise(() => {})")), 0);
    // The poll gives up after six sleeps of 0.2 seconds on the test clock, 1.2 seconds in all, and
    // then answers failure 0.
    EXPECT_NEAR(bed.clock->slept() - before, 6 * 0.2, 1e-9);
}

TEST_P(ActionScripts, WaitForLoadingAnswersTrueOrFalseAfterTwentySeconds) {
    // The % is replaced by the ready state to wait for, once per use of with.
    std::string wait = windowCountGuard() + "\n" + frontVarsLine() + "\nreturn my waitForTabReadyState(FRONT_TAB, \"%\")";
    auto with = [&](const std::string& state) {
        std::string lines = wait;
        lines.replace(lines.find('%'), 1, state);
        return lines;
    };
    EXPECT_EQ(successPayload(run(with("complete"))), true);
    bed.browser->setJavascriptResponder([](const ChromiumTab&, InMemoryPage&, const std::string&) { return std::nullopt; });
    // A separate bed holds one tab whose page stays "interactive". Waiting for that state
    // succeeds, while waiting for "complete" answers false after 20 seconds on its clock.
    ScriptTestBed interactiveBed;
    interactiveBed.browser->addWindow({.tabs = {{.id = "slow", .title = "Slow"}}});
    interactiveBed.browser->setPage("slow", {.readyState = "interactive"});
    EXPECT_EQ(successPayload(interactiveBed.runAction(GetParam(), with("interactive"))), true);
    double before = interactiveBed.clock->slept();
    EXPECT_EQ(successPayload(interactiveBed.runAction(GetParam(), with("complete"))), false);
    EXPECT_NEAR(interactiveBed.clock->slept() - before, 20.0, 1e-9);
}

TEST_P(ActionScripts, WindowActionsAnswerWindowRecords) {
    auto windows = successPayload(run("return success(my getListOfWindows())"));
    ASSERT_EQ(windows.size(), 2u);
    // Records come in window order; the window title and activeTab come from the active tab "Two".
    EXPECT_EQ(windows[0]["windowID"], std::to_string(front));
    EXPECT_EQ(windows[0]["activeTabIndex"], 2);
    EXPECT_EQ(windows[0]["windowTitle"], "Two");
    EXPECT_EQ(windows[0]["activeTab"]["tabTitle"], "Two");
    EXPECT_EQ(windows[0]["activeTabID"], tabID(front, 2));
    EXPECT_EQ(windows[0]["tabsList"].size(), 2u);
    EXPECT_EQ(windows[1]["isPrivate"], true);
    EXPECT_EQ(windows[1]["windowIndex"], 2);

    auto frontmost = successPayload(run(windowCountGuard() + "\nreturn success(my makeBrowserWindowData(front window))"));
    EXPECT_EQ(frontmost["windowID"], std::to_string(front));

    // Setting index to 1 brings the private window to the front, so it becomes first in the
    // browser's list.
    auto focused = successPayload(run(specificWindowSnippet(std::to_string(back)) +
                                      "\nset index of REQUESTED_WINDOW to 1\nactivate\n\nreturn success(my "
                                      "makeBrowserWindowData(REQUESTED_WINDOW))"));
    EXPECT_EQ(focused["windowIndex"], 1);
    EXPECT_EQ(bed.browser->windows().front().id, back);

    // The record is made before close, so it still lists both tabs. Afterwards the window is gone,
    // and the snippet answers failure(7) for it.
    auto closed = successPayload(run(specificWindowSnippet(std::to_string(front)) +
                                     "\nset windowData to my makeBrowserWindowData(REQUESTED_WINDOW)\nclose "
                                     "REQUESTED_WINDOW\n\nreturn success(windowData)"));
    EXPECT_EQ(closed["tabsList"].size(), 2u);
    EXPECT_FALSE(bed.browser->window(front).has_value());
    EXPECT_EQ(failureCode(run(specificWindowSnippet(std::to_string(front)) + "\nreturn success(true)")), 7);
}

TEST_P(ActionScripts, RunAppleScriptWrapsTheUsersValue) {
    auto wrap = [](const std::string& script) {
        // RETURN_VALUE starts as an empty list, so a script that sets nothing yields the text of
        // an empty list: a bracket pair around two newlines.
        return "set RETURN_VALUE to {}\n" + script + "\nreturn my success({returnValue: my jsonStringify(RETURN_VALUE)})";
    };
    auto data = successPayload(run(wrap("set RETURN_VALUE to {\"a\", \"list\"}")));
    EXPECT_EQ(nlohmann::json::parse(data["returnValue"].get<std::string>()), nlohmann::json::array({"a", "list"}));
    EXPECT_EQ(successPayload(run(wrap("-- nothing")))["returnValue"], "[\n\n]");
    EXPECT_EQ(successPayload(run(wrap("set RETURN_VALUE to count of windows")))["returnValue"], "2");

    // The interpreter rejects a considering block with an error whose text holds "(-2741)".
    auto unsupported = run(wrap("considering case\nset RETURN_VALUE to 1\nend considering"));
    ASSERT_TRUE(unsupported.error.has_value());
    EXPECT_NE(unsupported.error->find("(-2741)"), std::string::npos) << *unsupported.error;
}

// Test names use Chromium and Safari instead of the bundle identifiers.
INSTANTIATE_TEST_SUITE_P(BothFamilies, ActionScripts, ::testing::Values("com.google.chrome", "com.apple.safari"),
                         [](const auto& info) { return info.param == "com.apple.safari" ? "Safari" : "Chromium"; });

} // namespace
} // namespace navorel::testing
