// The tab actions against a scripted script host: their checks, the script
// and arguments they send, and what they make of the reply.
#include "support/ActionEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Each case gives an action, its parameters, the parameter it must ask for and the dialog it must
// show; std::nullopt means Close Tab asks with no dialog. The URL cases show that only lowercase
// http or https with a host passes and that spaces around the URL are not trimmed. A bad URL is
// asked for before a missing tab or window.
TEST(TabActions, ASpecificChoiceWithoutItsTabWindowOrURLAsksForItBeforeAnythingRuns) {
    struct Case {
        const char* label;
        std::string action;
        json parameters;
        std::string parameter;
        std::optional<std::string> dialog;
    };
    // Every case that names a context uses the same one. The Focus Tab case shows that even an
    // empty object asks only for the tab.
    const json front = entityJSON(chrome);
    const std::vector<Case> cases{
        {"Close Tab asks without a question of its own", "QxNv_Release_CloseTab",
         {{"targetContext", front}, {"tabSelection", "specificTab"}}, "targetTab", std::nullopt},
        {"Get Details", "QxNv_Release_GetDetailsOfTab", {{"targetContext", front}, {"tabSelection", "specificTab"}},
         "targetTab", "Please provide the target tab"},
        {"Focus Tab", "QxNv_Release_FocusTab", json::object(), "targetTab", "Please provide the target tab"},
        {"Create Tab", "QxNv_Release_CreateTab", {{"targetContext", front}, {"windowType", "specificWindow"}},
         "targetWindow", "Please provide the target window"},
        {"Open URL, blank URL before a missing tab", "QxNv_Release_OpenInTab",
         {{"targetSelection", "specificTab"}, {"newURL", " \n\t"}}, "newURL", "What is the URL?"},
        {"Open URL without a scheme", "QxNv_Release_OpenInTab", {{"newURL", "example.com/page"}}, "newURL",
         "What is the URL?"},
        {"Open URL, another scheme", "QxNv_Release_OpenInTab", {{"newURL", "ftp://example.com/file"}}, "newURL",
         "What is the URL?"},
        {"Open URL, scheme in capitals", "QxNv_Release_OpenInTab", {{"newURL", "HTTPS://example.com/"}}, "newURL",
         "What is the URL?"},
        {"Open URL, web URL without a host", "QxNv_Release_OpenInTab", {{"newURL", "http:///path"}}, "newURL",
         "What is the URL?"},
        {"Open URL checks the URL as entered", "QxNv_Release_OpenInTab", {{"newURL", " https://example.com/ "}},
         "newURL", "What is the URL?"},
        {"Open URL, specific tab", "QxNv_Release_OpenInTab",
         {{"targetSelection", "specificTab"}, {"newURL", "https://example.com/"}}, "targetTab",
         "Please provide the target tab"},
        {"Open URL, new tab in window", "QxNv_Release_OpenInTab",
         {{"targetSelection", "newTabInWindow"}, {"newURL", "https://example.com/"}}, "targetWindow",
         "Please provide the target window"},
    };
    // SCOPED_TRACE adds the label to any failure raised inside the call, so the failing case can
    // be told apart within the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expectAsksBeforeRunning(c.action, c.parameters, c.parameter, c.dialog);
    }
}

// The environment's shutdown sees the application as hidden. A successful run must therefore
// request activation and leave a delayed shutdown job pending.
TEST(TabActions, ARunReArmsTheDelayedShutdownOfAHiddenApplication) {
    ActionEnvironment env;
    env.enqueueSuccess(tabRecord("0", "Closed", "https://example.com/"));

    // Without tabSelection the action runs at once, unlike the specificTab case above, which asks
    // for targetTab.
    ASSERT_TRUE(env.run("QxNv_Release_CloseTab", {{"targetContext", entityJSON(chrome)}}));

    EXPECT_TRUE(env.shutdown->isActivationRequested());
    EXPECT_TRUE(env.shutdown->hasPendingJob());
}

// The context names chrome, but the tab belongs to brave. The script must address brave's
// application id with the tab's own id "B7". The result is named by brave plus the reply's tab id,
// giving "com.brave.browser:0".
TEST(TabActions, AGivenTabsBrowserIsDrivenAndNamedWhateverBrowserWasPicked) {
    ActionEnvironment env;
    env.enqueueSuccess(tabRecord("0", "Docs", "https://docs.example/"));

    const auto outcome = env.run("QxNv_Release_CloseTab", {{"targetContext", entityJSON(chrome)},
                                                           {"tabSelection", "specificTab"},
                                                           {"targetTab", entityJSON(tabEntity(brave, "B7"))}});

    ASSERT_TRUE(outcome);
    const auto closed = answeredTab(*outcome);
    EXPECT_EQ(closed.fullID, "com.brave.browser:0");
    EXPECT_EQ(closed.targetContext, brave);
    EXPECT_EQ(closed.title, "Docs");
    EXPECT_EQ(closed.url, "https://docs.example/");
    ASSERT_EQ(env.host->calls().size(), 1u);
    EXPECT_THAT(env.host->calls()[0].scriptText, HasSubstr("tell application id \"com.brave.browser\""));
    EXPECT_THAT(env.host->calls()[0].scriptText, HasSubstr("set tabID to \"B7\""));
}

// With no targetContext, the first host call asks which browser is frontmost. The queued reply
// names brave, so the second call, the action itself, addresses brave and the new tab becomes
// "com.brave.browser:51".
TEST(TabActions, TheFrontmostBrowserIsResolvedBeforeTheRunAndNamesTheResult) {
    ActionEnvironment env;
    // This is the same shape enqueueFrontmost builds: a true flag, an empty second element, and
    // the bundle id as JSON text. It is queued before the action's own reply because it is
    // answered first.
    env.host->enqueueReply(json::array({true, "", "\"com.brave.browser\""}));
    env.enqueueSuccess(tabRecord("51", "New Tab", "chrome://newtab/"));

    const auto outcome = env.run("QxNv_Release_CreateTab", json::object());

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    const auto created = answeredTab(*outcome);
    EXPECT_EQ(created.fullID, "com.brave.browser:51");
    EXPECT_EQ(created.targetContext, brave);
    ASSERT_EQ(env.host->calls().size(), 2u);
    EXPECT_THAT(env.host->calls()[1].scriptText, HasSubstr("tell application id \"com.brave.browser\""));
}

// Focus Tab is given no context; the browser comes from the tab entity, here brave with id "9".
TEST(TabActions, FocusTabAnswersTheTabOfItsOwnBrowser) {
    ActionEnvironment env;
    env.enqueueSuccess(tabRecord("9", "Mail", "https://mail.example/"));

    const auto outcome = env.run("QxNv_Release_FocusTab", {{"targetTab", entityJSON(tabEntity(brave, "9"))}});

    ASSERT_TRUE(outcome);
    const auto focused = answeredTab(*outcome);
    EXPECT_EQ(focused.fullID, "com.brave.browser:9");
    EXPECT_EQ(focused.title, "Mail");
    EXPECT_THAT(env.host->calls().at(0).scriptText, HasSubstr("tell application id \"com.brave.browser\""));
}

// The selection HTML "<b>world</b>" must come back as the Markdown "**world**". The page HTML,
// text and plain selection must equal what the reply held, and selectionRTFD only has to be
// present.
TEST(TabActions, DetailsCarryThePageAndTheSelectionAsMarkdown) {
    ActionEnvironment env;
    auto record = tabRecord("4", "Article", "https://news.example/a");
    record["htmlContent"] = "<html><body><p>Hello <b>world</b></p></body></html>";
    record["textContent"] = "Hello world";
    record["pageSelectionText"] = "world";
    record["pageSelectionHTML"] = "<b>world</b>";
    env.enqueueSuccess(record);

    const auto outcome = env.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", entityJSON(chrome)}});

    ASSERT_TRUE(outcome);
    const auto tab = answeredTab(*outcome);
    EXPECT_EQ(tab.fullID, "com.google.chrome:4");
    EXPECT_EQ(tab.htmlDocument, "<html><body><p>Hello <b>world</b></p></body></html>");
    EXPECT_EQ(tab.textContent, "Hello world");
    EXPECT_EQ(tab.selectionText, "world");
    EXPECT_EQ(tab.selectionMD, "**world**");
    EXPECT_TRUE(tab.selectionRTFD);
}

// Failure code 5 from the script must reach the caller as an AppleScriptRuntimeError with code
// tabNotFound and its fixed message.
TEST(TabActions, AScriptsFailureReachesTheWorkflowUnchanged) {
    ActionEnvironment env;
    env.enqueueFailureCode(5);

    const auto outcome = env.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", entityJSON(chrome)},
                                                                  {"tabSelection", "specificTab"},
                                                                  {"targetTab", entityJSON(tabEntity(chrome, "3"))}});

    const auto* error = actionErrorOf(outcome);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->type, "AppleScriptRuntimeError");
    EXPECT_EQ(error->code, "tabNotFound");
    EXPECT_EQ(error->message, "The requested tab could not be found");
}

// The window belongs to brave, so the result is named by brave and the reply's tab id "77" even
// though the context is chrome. The script looks the window up by its own id "3".
TEST(TabActions, CreateTabInAGivenWindowDrivesThatWindowsBrowser) {
    ActionEnvironment env;
    env.enqueueSuccess(tabRecord("77", "New Tab", ""));

    const auto outcome = env.run("QxNv_Release_CreateTab", {{"targetContext", entityJSON(chrome)},
                                                            {"windowType", "specificWindow"},
                                                            {"targetWindow", entityJSON(windowEntity(brave, "3"))}});

    ASSERT_TRUE(outcome);
    EXPECT_EQ(answeredTab(*outcome).fullID, "com.brave.browser:77");
    EXPECT_THAT(env.host->calls().at(0).scriptText, HasSubstr("my findNativeWindowWithID(\"3\")"));
}

// The URL carries a query and a fragment. The test checks that the URL travels only as the
// handler's single argument: the script declares the handler with the parameter newUrl and never
// contains the host name. The pause string "2.0" is parsed to 2.0 seconds and recorded once after
// success.
TEST(TabActions, OpenURLPassesTheURLAsTheScriptsArgumentAndPausesAfterSuccess) {
    ActionEnvironment env;
    const std::string url = "https://example.com/search?q=tabs&lang=en#top";
    // The title is set to the full URL, which differs from tabURL, so the title check shows which
    // reply field became the title.
    auto record = tabRecord("12", url, "https://example.com/search");
    env.enqueueSuccess(record);

    const auto outcome = env.run("QxNv_Release_OpenInTab", {{"targetContext", entityJSON(chrome)},
                                                            {"newURL", url},
                                                            {"pauseAfterSucessInSeconds", "2.0"}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_EQ(answeredTab(*outcome).title, url);
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls[0];
    EXPECT_THAT(call.arguments, ElementsAre(url));
    EXPECT_THAT(call.scriptText, HasSubstr("on " + call.handlerName + "(newUrl)"));
    EXPECT_THAT(call.scriptText, Not(HasSubstr("example.com")));
    EXPECT_THAT(env.pauses, ElementsAre(2.0));
}

TEST(TabActions, OpenURLTakesFileURLsWithoutAHostAndDoesNotPauseAfterAFailure) {
    ActionEnvironment env;
    env.enqueueFailureCode(2);

    const auto outcome = env.run("QxNv_Release_OpenInTab", {{"targetContext", entityJSON(chrome)},
                                                            {"newURL", "file:///home/user/page.html"},
                                                            {"pauseAfterSucessInSeconds", "4.0"}});

    const auto* error = actionErrorOf(outcome);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, "noOpenWindows");
    EXPECT_THAT(env.host->calls().at(0).arguments, ElementsAre("file:///home/user/page.html"));
    EXPECT_TRUE(env.pauses.empty());
}

// Each case makes Get Details and Get List Of Tabs fail the same way. Both errors must then be
// identical as JSON, and the list's error must have the expected type and code.
TEST(TabActions, GetBrowserTabsFailsAsTheOtherActionsDoWhenTheRunFails) {
    struct Case {
        const char* label;
        // Queues one failing host reply or host error on the given environment.
        std::function<void(ActionEnvironment&)> fail;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"the browser cannot be reached",
         [](ActionEnvironment& env) { env.host->enqueueError("Can’t get application id \"com.google.chrome\". (-1728)"); },
         "ScriptacularError.browserNotFound"},
        {"the script reports no open windows", [](ActionEnvironment& env) { env.enqueueFailureCode(2); },
         "AppleScriptRuntimeError.noOpenWindows"},
        {"the reply cannot be read", [](ActionEnvironment& env) { env.host->enqueueReply(json::array({true})); },
         "ScriptacularError.malformedScriptResult"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ActionEnvironment env;
        // The failure is queued twice because each of the two runs below consumes one reply.
        c.fail(env);
        c.fail(env);
        const auto details = env.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", entityJSON(chrome)}});
        const auto tabs = env.run("QxNv_Release_GetListOfTabs", {{"targetContext", entityJSON(chrome)}});

        EXPECT_EQ(failureOf(tabs), c.failure);
        ASSERT_NE(actionErrorOf(details), nullptr);
        ASSERT_NE(actionErrorOf(tabs), nullptr);
        EXPECT_EQ(actionErrorOf(tabs)->toJSON(), actionErrorOf(details)->toJSON());
    }
}

// The reply is an array of two records. Each tab's fullID joins the context's bundle id with the
// record's tabID, and the second record's isPrivate flag must survive.
TEST(TabActions, GetBrowserTabsNamesEveryTabByItsBrowser) {
    ActionEnvironment env;
    env.enqueueSuccess(json::array({tabRecord("1", "One", "https://one.example/"),
                                    tabRecord("2", "Two", "https://two.example/", true)}));

    const auto outcome = env.run("QxNv_Release_GetListOfTabs", {{"targetContext", entityJSON(brave)}});

    ASSERT_TRUE(outcome);
    const auto tabs = answeredTabs(*outcome);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].fullID, "com.brave.browser:1");
    EXPECT_EQ(tabs[1].fullID, "com.brave.browser:2");
    EXPECT_TRUE(tabs[1].isPrivate);
    // The list script must return the result of getListOfTabs wrapped in success.
    EXPECT_THAT(env.host->calls().at(0).scriptText, HasSubstr("return my success(my getListOfTabs())"));
}

// Two identical runs must each call a handler named "run" followed by capital letters, and the two
// names must differ, so no handler name carries over between runs.
TEST(TabActions, EachRunNamesItsHandlerAfresh) {
    ActionEnvironment env;
    env.enqueueSuccess(json::array());
    env.enqueueSuccess(json::array());

    ASSERT_TRUE(env.run("QxNv_Release_GetListOfTabs", {{"targetContext", entityJSON(chrome)}}));
    ASSERT_TRUE(env.run("QxNv_Release_GetListOfTabs", {{"targetContext", entityJSON(chrome)}}));

    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0].handlerName, ::testing::MatchesRegex("run[A-Z]+"));
    EXPECT_NE(calls[0].handlerName, calls[1].handlerName);
}
