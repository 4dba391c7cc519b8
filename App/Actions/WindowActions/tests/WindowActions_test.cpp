// The window actions against a scripted script host: their checks, what they
// send, what they make of the reply and what they keep of window names.
#include "State/UserDefaultsManager.h"
#include "support/WindowActionEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {
using Names = std::map<std::string, std::string>;
} // namespace

// Each URL is refused: one lacks a scheme, one has a scheme other than web or file, one is padded
// with blanks and one has an empty host. Each case gets a fresh environment so calls and shutdown
// state start empty.
TEST(WindowActions, CreateWindowAsksAgainForAURLThatIsNoWebOrFileAddress) {
    for (const char* url : {"example.com/page", "ftp://example.com/file", " https://example.com/ ", "http:///path"}) {
        SCOPED_TRACE(url);
        WindowActionEnvironment env;
        const auto outcome = env.run("QxNv_Release_CreateWindow", {{"targetContext", entityJSON(chrome)}, {"newURL", url}});
        ASSERT_EQ(failureOf(outcome), "needsValue.newURL");
        const auto& error = std::get<NeedsValueError>(outcome.error());
        ASSERT_TRUE(error.dialog);
        // The action answers a dialog asking for the URL.
        EXPECT_EQ(error.dialog->resolved(), "What is the URL?");
        // No script reaches the host for a refused URL.
        EXPECT_TRUE(env.host->calls().empty());
        // The shutdown was re-armed before the URL was looked at.
        EXPECT_TRUE(env.shutdown->isActivationRequested());
    }
}

// A URL made only of blanks and line breaks counts as no URL, unlike the blank-padded URL refused
// above.
TEST(WindowActions, CreateWindowTakesABlankURLAsNoURL) {
    WindowActionEnvironment env;
    // The host's scripted reply is the one window record that the action answers.
    env.enqueueSuccess(windowRecord("31", "New Tab"));

    const auto outcome =
        env.run("QxNv_Release_CreateWindow", {{"targetContext", entityJSON(chrome)}, {"newURL", " \n\t "}});

    ASSERT_TRUE(outcome) << failureOf(outcome);
    EXPECT_EQ(answeredWindow(*outcome).fullID, "com.google.chrome:31");
    // No line setting the first tab's URL is sent when the URL is blank.
    EXPECT_THAT(env.host->calls().at(0).scriptText, Not(HasSubstr("set URL of first tab")));
}

// Only a non-blank name on an explicitly targeted Safari window is stored, and it is stored
// exactly as typed.
TEST(WindowActions, CreateWindowKeepsTheNamesOfNamedSafariWindowsOnly) {
    struct Case {
        const char* label;
        TargetContext target;
        std::optional<std::string> name;
        Names stored;
    };
    // The stored key joins the Safari bundle id and the record id 31 from the reply.
    const std::vector<Case> cases{
        {"Safari keeps the name as typed", safari, "  Research \n", {{"com.apple.safari:31", "  Research \n"}}},
        {"a name of only blanks is no name", safari, " \n ", {}},
        {"no name", safari, std::nullopt, {}},
        {"Chromium-family windows carry their own name", chrome, "Research", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WindowActionEnvironment env;
        env.enqueueSuccess(windowRecord("31", "Start Page"));
        // The pause is given as the string "1.5" and recorded as the number 1.5.
        json parameters{{"targetContext", entityJSON(c.target)}, {"pauseAfterSucessInSeconds", "1.5"}};
        if (c.name) parameters["name"] = *c.name;

        const auto outcome = env.run("QxNv_Release_CreateWindow", parameters);

        ASSERT_TRUE(outcome) << failureOf(outcome);
        EXPECT_EQ(env.storedNames(), c.stored);
        // The name is stored before the pause.
        EXPECT_THAT(env.pauses, ElementsAre(1.5));
        // namesAtPause holds the store as it was at the pause, so it equals the final store only
        // when storing comes first.
        EXPECT_THAT(env.namesAtPause, ElementsAre(c.stored));
    }
}

// Without a targetContext the action first asks which browser is in front, then makes the window,
// so two scripts are sent and no name is stored even though Safari is in front.
TEST(WindowActions, CreateWindowWithTheFrontmostBrowserStoresNoNameEvenForSafari) {
    WindowActionEnvironment env;
    env.enqueueFrontmost("com.apple.safari");
    env.enqueueSuccess(windowRecord("12", "Start Page"));

    const auto outcome = env.run("QxNv_Release_CreateWindow", {{"name", "Research"}});

    ASSERT_TRUE(outcome) << failureOf(outcome);
    const auto window = answeredWindow(*outcome);
    EXPECT_EQ(window.fullID, "com.apple.safari:12");
    // The answered window's context is the browser that was in front.
    EXPECT_EQ(window.targetContext, safari);
    EXPECT_TRUE(env.storedNames().empty());
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[1].scriptText, HasSubstr("make window with properties"));
}

// The host's error text maps to browserNotFound, and neither the name store nor the pause is
// reached.
TEST(WindowActions, AFailedCreateWindowNeitherStoresNorPauses) {
    WindowActionEnvironment env;
    env.host->enqueueError("Can’t get application id \"com.apple.safari\". (-1728)");

    const auto outcome = env.run("QxNv_Release_CreateWindow", {{"targetContext", entityJSON(safari)},
                                                               {"name", "Research"},
                                                               {"pauseAfterSucessInSeconds", "2.0"}});

    EXPECT_EQ(failureOf(outcome), "ScriptacularError.browserNotFound");
    EXPECT_TRUE(env.storedNames().empty());
    EXPECT_TRUE(env.pauses.empty());
}

// Both actions send their script to the bundle id of the given window's browser and answer the
// returned record under that browser's context.
TEST(WindowActions, CloseAndFocusDriveTheGivenWindowsBrowserAndAnswerItsRecord) {
    for (const char* action : {"QxNv_Release_CloseWindow", "QxNv_Release_FocusWindow"}) {
        SCOPED_TRACE(action);
        WindowActionEnvironment env;
        env.enqueueSuccess(windowRecord("7", "Docs"));

        const auto outcome = env.run(action, {{"targetWindow", entityJSON(windowEntity(brave, "7"))}});

        ASSERT_TRUE(outcome) << failureOf(outcome);
        const auto window = answeredWindow(*outcome);
        EXPECT_EQ(window.fullID, "com.brave.browser:7");
        EXPECT_EQ(window.targetContext, brave);
        EXPECT_EQ(window.windowTitle, "Docs");
        // The active tab's id is built from the record that windowRecord returns.
        EXPECT_EQ(window.activeTab.fullID, "com.brave.browser:701");
        EXPECT_THAT(env.host->calls().at(0).scriptText, HasSubstr("tell application id \"com.brave.browser\""));
        // Both actions request the shutdown activation.
        EXPECT_TRUE(env.shutdown->isActivationRequested());
    }
}

// Each failure code from the script maps to the failure name and message listed beside it; the
// cases pin those pairs.
TEST(WindowActions, FailuresReachTheWorkflowUnchanged) {
    struct Case {
        const char* action;
        json parameters;
        int code;
        std::string failure;
        std::string message;
    };
    const std::vector<Case> cases{
        {"QxNv_Release_CloseWindow", {{"targetWindow", entityJSON(windowEntity(chrome, "9"))}}, 7,
         "AppleScriptRuntimeError.windowNotFound", "The requested window could not be found"},
        {"QxNv_Release_FocusWindow", {{"targetWindow", entityJSON(windowEntity(chrome, "9"))}}, 7,
         "AppleScriptRuntimeError.windowNotFound", "The requested window could not be found"},
        {"QxNv_Release_GetFrontmostWindow", {{"targetContext", entityJSON(chrome)}}, 2,
         "AppleScriptRuntimeError.noOpenWindows", "The browser doesn't have any open windows"},
        {"QxNv_Release_CreateWindow", {{"targetContext", entityJSON(safari)}, {"windowType", "privateWindow"}}, 0,
         "AppleScriptRuntimeError.frontAppIsNotABrowser", "The currently active app is not a supported browser"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        WindowActionEnvironment env;
        // A fresh environment per case keeps one case's queued code from reaching another.
        env.enqueueFailureCode(c.code);
        const auto outcome = env.run(c.action, c.parameters);
        EXPECT_EQ(failureOf(outcome), c.failure);
        // The message is checked only when the run failed, so a wrong success shows just as the
        // failure-name mismatch.
        if (!outcome) {
            EXPECT_EQ(std::get<ActionError>(outcome.error()).message, c.message);
        }
    }
}

// A missing targetWindow is asked for with a dialog before any script is sent.
TEST(WindowActions, TheWindowIsAskedForWithTheFramesQuestion) {
    for (const char* action : {"QxNv_Release_CloseWindow", "QxNv_Release_FocusWindow"}) {
        SCOPED_TRACE(action);
        WindowActionEnvironment env;
        const auto outcome = env.run(action, json::object());
        ASSERT_EQ(failureOf(outcome), "needsValue.targetWindow");
        EXPECT_EQ(std::get<NeedsValueError>(outcome.error()).dialog->resolved(), "Please provide the target window");
        EXPECT_TRUE(env.host->calls().empty());
    }
}

TEST(WindowActions, GetFrontmostWindowNamesTheBrowserThatWasInFront) {
    WindowActionEnvironment env;
    // The frontmost browser's bundle id becomes the answered window's context.
    env.enqueueFrontmost("com.brave.browser");
    env.enqueueSuccess(windowRecord("5", "Mail"));

    const auto outcome = env.run("QxNv_Release_GetFrontmostWindow", json::object());

    ASSERT_TRUE(outcome) << failureOf(outcome);
    const auto window = answeredWindow(*outcome);
    EXPECT_EQ(window.fullID, "com.brave.browser:5");
    EXPECT_EQ(window.targetContext, brave);
}

TEST(WindowActions, GetBrowserWindowsShowsAndPrunesSafariNamesOnly) {
    const json twoWindows = json::array({windowRecord("1", "Docs"), windowRecord("2", "Blog", true)});
    // The seed mixes listed Safari ids, a Safari id the browser no longer lists and a Chrome id,
    // to show which entries a listing prunes.
    const Names stored{{"com.apple.safari:1", " Research "}, {"com.apple.safari:2", "Reading list"},
                       {"com.apple.safari:3", "Gone"}, {"com.google.chrome:2", "Other browser"}};
    // Stores into the defaults of the environment made last.
    const auto seed = [&] {
        // setWindowName takes the name first and the id second.
        for (const auto& [id, name] : stored) UserDefaultsManager::shared().setWindowName(name, id);
    };
    const auto titles = [](const std::expected<IntentResult, ActionFailure>& outcome) {
        std::vector<std::string> out;
        if (outcome) {
            for (const auto& window : answeredWindows(*outcome)) out.push_back(window.fullID + "=" + window.windowTitle);
        }
        return out;
    };

    {
        SCOPED_TRACE("Safari: names shown untrimmed and filtered on, names of unlisted windows removed, names of "
                     "listed windows kept even when the filter drops them");
        WindowActionEnvironment env;
        seed();
        env.enqueueSuccess(twoWindows);
        // "search" matches " Research " because contains folds case, and the stored name is
        // matched and shown untrimmed.
        const auto outcome = env.run("QxNv_Release_GetListOfWindows", {{"targetContext", entityJSON(safari)},
                                                                       {"titleFilter", "contains"},
                                                                       {"title", "search"}});
        EXPECT_THAT(titles(outcome), ElementsAre("com.apple.safari:1= Research "));
        // Every stored entry whose id is not a listed Safari window is removed, the Chrome entry
        // included, while window 2's name stays although the filter dropped the window.
        EXPECT_EQ(env.storedNames(),
                  (Names{{"com.apple.safari:1", " Research "}, {"com.apple.safari:2", "Reading list"}}));
    }
    {
        SCOPED_TRACE("Safari without windows forgets every name");
        WindowActionEnvironment env;
        seed();
        // An empty listing from Safari clears the whole store.
        env.enqueueSuccess(json::array());
        EXPECT_THAT(titles(env.run("QxNv_Release_GetListOfWindows", {{"targetContext", entityJSON(safari)}})), IsEmpty());
        EXPECT_TRUE(env.storedNames().empty());
    }
    {
        SCOPED_TRACE("a failed run fails as Get Frontmost Window does and keeps the names");
        WindowActionEnvironment env;
        seed();
        // One error is queued for each of the two runs.
        for (int run = 0; run < 2; ++run) env.host->enqueueError("Can’t get application id \"com.apple.safari\". (-1728)");
        const auto front = env.run("QxNv_Release_GetFrontmostWindow", {{"targetContext", entityJSON(safari)}});
        const auto outcome = env.run("QxNv_Release_GetListOfWindows", {{"targetContext", entityJSON(safari)}});
        ASSERT_NE(actionErrorOf(front), nullptr);
        ASSERT_NE(actionErrorOf(outcome), nullptr);
        // The listing's error is identical, in JSON, to Get Frontmost Window's for the same host
        // error.
        EXPECT_EQ(actionErrorOf(outcome)->toJSON(), actionErrorOf(front)->toJSON());
        EXPECT_EQ(env.storedNames(), stored);
    }
    {
        SCOPED_TRACE("a Chromium-family browser neither reads nor changes the names");
        WindowActionEnvironment env;
        seed();
        env.enqueueSuccess(twoWindows);
        // Chrome answers its own titles; the stored "Other browser" name for com.google.chrome:2
        // is not applied.
        EXPECT_THAT(titles(env.run("QxNv_Release_GetListOfWindows", {{"targetContext", entityJSON(chrome)}})),
                    ElementsAre("com.google.chrome:1=Docs", "com.google.chrome:2=Blog"));
        EXPECT_EQ(env.storedNames(), stored);
    }
    {
        SCOPED_TRACE("the frontmost browser is never Safari's by choice");
        WindowActionEnvironment env;
        seed();
        // The first reply names Safari as frontmost; the second is the listing. Even then no
        // stored name is shown or pruned.
        env.enqueueFrontmost("com.apple.safari");
        env.enqueueSuccess(twoWindows);
        EXPECT_THAT(titles(env.run("QxNv_Release_GetListOfWindows", json::object())),
                    ElementsAre("com.apple.safari:1=Docs", "com.apple.safari:2=Blog"));
        EXPECT_EQ(env.storedNames(), stored);
    }
}

TEST(WindowActions, GetBrowserWindowsSendsOnlyTheListingLine) {
    WindowActionEnvironment env;
    env.enqueueSuccess(json::array());
    ASSERT_TRUE(env.run("QxNv_Release_GetListOfWindows", {{"targetContext", entityJSON(chrome)}}));
    const auto script = env.host->calls().at(0).scriptText;
    // The script ends in the listing call wrapped in the success handler.
    EXPECT_THAT(script, HasSubstr("return my success(my getListOfWindows())"));
}
