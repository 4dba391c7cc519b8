// The front end and the application when the application is killed (SIGKILL,
// as a crash would end it) in the middle of window and tab actions: the
// front end starts it again, and it finds its own browser still running.
#include "support/ActionsSession.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace navorel::testing;
using nlohmann::json;

namespace application_killed {

const std::string chromium = "org.chromium.chromium";

// A window of its own with a second tab in it, as one workflow makes them.
struct Made {
    FrontEndRun window;
    FrontEndRun tab;
};

Made makeWindowAndTab(ActionsSession& session) {
    Made made;
    made.window = session.run("QxNv_Release_CreateWindow", {{"targetContext", chromium}});
    if (made.window.status != 0) return made;
    made.tab = session.run("QxNv_Release_CreateTab", {{"targetContext", chromium},
                                                      {"windowType", "specificWindow"},
                                                      {"targetWindow", made.window.value()}});
    return made;
}

bool saysNotInstalled(const FrontEndRun& run) {
    return run.err.find("browserNotFound") != std::string::npos || run.err.find("isn't installed") != std::string::npos;
}

TEST(ApplicationKilled, NoWindowOrTabActionSaysTheBrowserIsNotInstalled) {
    ActionsSession session;
    ASSERT_EQ(session.run("QxNv_Release_GetListOfWindows", {{"targetContext", chromium}}).status, 0);

    constexpr int rounds = 6;
    constexpr int workflows = 4;
    std::vector<FrontEndRun> answers;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Several workflows make their windows and tabs at once; the
        // application is killed while the last of them are still at it.
        std::vector<std::future<Made>> making;
        for (int i = 0; i < workflows; ++i) making.push_back(std::async(std::launch::async, [&] { return makeWindowAndTab(session); }));
        making.front().wait();
        ASSERT_TRUE(session.killApplication());
        std::vector<Made> made;
        for (auto& m : making) made.push_back(m.get());

        // Then each closes what it made, on the application started anew.
        std::vector<std::future<std::vector<FrontEndRun>>> closing;
        for (const auto& m : made) {
            if (m.window.status != 0 || m.tab.status != 0) continue;
            closing.push_back(std::async(std::launch::async, [&session, m] {
                std::vector<FrontEndRun> runs;
                runs.push_back(session.run("QxNv_Release_CloseTab", {{"targetContext", chromium},
                                                                     {"tabSelection", "specificTab"},
                                                                     {"targetTab", m.tab.value()}}));
                runs.push_back(session.run("QxNv_Release_CloseWindow", {{"targetWindow", m.window.value()}}));
                return runs;
            }));
        }
        for (auto& c : closing) {
            for (auto& run : c.get()) {
                // Nothing killed the application this time: each closes what it made.
                EXPECT_EQ(run.status, 0) << run.err;
                answers.push_back(std::move(run));
            }
        }
        for (auto& m : made) {
            answers.push_back(std::move(m.window));
            answers.push_back(std::move(m.tab));
        }
    }
    for (const auto& run : answers) EXPECT_FALSE(saysNotInstalled(run)) << run.err;
}

} // namespace application_killed
