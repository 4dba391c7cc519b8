// Workflows whose actions run at the same moment, each through a front end
// of its own, against the headless Chromium the application starts: an
// action that makes a tab or a window answers the one it made, whatever the
// others make meanwhile.
#include "BrowserTesting/TestPageServer.h"
#include "support/ActionsSession.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace actions_run_together {

// The browser every step targets; urlOf builds full tab identifiers from this same text, a colon
// and the tab's id.
const std::string chromium = "org.chromium.chromium";

// Where a tab is: its window and its place there (1 for the first tab).
struct TabPlace {
    std::string window;
    // Counted from 1 by tabPlaces; 0 only in a place made by default.
    std::size_t index = 0;
};

class ActionsRunTogether : public ::testing::Test {
protected:
    // Every tab of the browser by its identifier.
    std::map<std::string, TabPlace> tabPlaces() {
        // Read from the windows listing rather than the tabs listing, so each tab comes with its
        // window and its position there. A failed or non-array answer gives an empty map, after
        // the expectation has recorded the failure.
        const auto listed = session.run("QxNv_Release_GetListOfWindows", {{"targetContext", chromium}});
        EXPECT_EQ(listed.status, 0) << listed.err;
        std::map<std::string, TabPlace> places;
        if (!listed.value().is_array()) return places;
        for (const auto& window : listed.value()) {
            std::size_t index = 0;
            // The pre-increment numbers the first tab of each window 1. A tab id seen twice would
            // keep its last place.
            for (const auto& tab : window["tabs"]) places[tab["id"].get<std::string>()] = {window["id"].get<std::string>(), ++index};
        }
        return places;
    }

    std::string urlOf(const std::string& tabID) {
        const auto read = session.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", chromium},
                                                                       {"tabSelection", "specificTab"},
                                                                       {"targetTab", "org.chromium.chromium:" + tabID}});
        // Any failed read gives an empty URL, so the eventually() check in the test keeps polling
        // rather than failing at once.
        return read.status == 0 ? read.value().value("url", "") : std::string();
    }

    TestPageServer pages;
    ActionsSession session;
};

// Five rounds, each starting twelve actions at the same moment and then checking that every answer
// names a distinct, existing tab of the right kind.
TEST_F(ActionsRunTogether, TabsMadeAtTheSameMomentAreEachAnsweredToTheActionThatMadeThem) {
    // The application and its browser start with the first action.
    ASSERT_EQ(session.run("QxNv_Release_GetListOfWindows", {{"targetContext", chromium}}).status, 0);

    // The kind decides the check an answer gets below. A new-window tab must sit first in a window
    // made during the round. A URL step must come to show its page. A front-window tab is checked
    // only for being unique and present.
    enum class Kind { frontWindow, newWindow, url };
    struct Step {
        Kind kind;
        std::string action;
        json parameters;
        std::string url;  // the one the step opens, for Kind::url
    };
    // Four steps of each of three kinds gives twelve concurrent runs per round.
    constexpr int rounds = 5;
    constexpr int eachKind = 4;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::set<std::string> windowsBefore;
        // Windows that exist before the round, so that a newWindow answer can be shown to lie in a
        // window made during it.
        for (const auto& [tab, place] : tabPlaces()) windowsBefore.insert(place.window);

        std::vector<Step> steps;
        for (int i = 0; i < eachKind; ++i) {
            steps.push_back({Kind::frontWindow, "QxNv_Release_CreateTab", {{"targetContext", chromium}}, {}});
            steps.push_back({Kind::newWindow, "QxNv_Release_CreateTab",
                             {{"targetContext", chromium}, {"windowType", "newWindow"}}, {}});
            // A path unique to the round and index, such as /round2-3, so that each URL step's
            // page is told apart from every other.
            const std::string path = "/round" + std::to_string(round) + "-" + std::to_string(i);
            pages.setPage(path, {.body = "<title>" + path + "</title>"});
            steps.push_back({Kind::url, "QxNv_Release_OpenInTab",
                             {{"targetContext", chromium}, {"targetSelection", "newTabInFrontWindow"}, {"newURL", pages.url(path)}},
                             pages.url(path)});
        }
        std::vector<std::future<FrontEndRun>> running;
        for (const auto& step : steps) {
            // Each step runs on its own thread through a front-end run of its own. The step is
            // copied into the lambda, and the session is captured by reference, which holds
            // because every future is consumed below in the same scope.
            running.push_back(std::async(std::launch::async, [&session = session, step] {
                return session.run(step.action, step.parameters);
            }));
        }
        std::vector<std::string> answers;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            // get() waits in step order. If an ASSERT ends the test early, the futures left behind
            // still block in their destructors until their runs finish, as futures from std::async
            // do.
            const auto run = running[k].get();
            ASSERT_EQ(run.status, 0) << steps[k].action << " " << steps[k].parameters.dump() << ": " << run.err;
            // Kept in step order so that answers[k] pairs with steps[k].
            answers.push_back(run.value()["id"].get<std::string>());
        }

        // Read once, after every run has returned, so it holds all the tabs the round made.
        const auto places = tabPlaces();
        std::set<std::string> answered;
        std::set<std::string> newWindows;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const std::string& tab = answers[k];
            SCOPED_TRACE(steps[k].parameters.dump() + " answered tab " + tab);
            // No two actions may answer the same tab, whatever their kind.
            EXPECT_TRUE(answered.insert(tab).second) << "another action answered the same tab";
            const auto place = places.find(tab);
            ASSERT_NE(place, places.end()) << "the browser has no such tab";
            switch (steps[k].kind) {
            case Kind::newWindow:
                EXPECT_FALSE(windowsBefore.contains(place->second.window)) << "its window was there before";
                // Two newWindow steps must not land in one window.
                EXPECT_TRUE(newWindows.insert(place->second.window).second) << "another new window's tab is in the same window";
                EXPECT_EQ(place->second.index, 1u) << "not the first tab of its window";
                break;
            case Kind::url:
                // The page may still be loading when the action answers, so the URL is polled.
                EXPECT_TRUE(eventually([&] { return urlOf(tab) == steps[k].url; }))
                    << "it shows " << urlOf(tab) << ", not " << steps[k].url;
                break;
            case Kind::frontWindow:
                break;
            }
        }
    }
}

} // namespace actions_run_together
