// The front end and the application against a browser that holds the
// application's own profile folder but no longer answers (stopped with
// SIGSTOP, or hung): the application finds it through its port file.
#include "BrowserTesting/SilentDevToolsPort.h"
#include "BrowserTesting/TestBrowser.h"
#include "DevTools/ChromiumProcess.h"
#include "support/ActionsSession.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <sstream>

using namespace navorel;
using namespace navorel::testing;
using namespace std::chrono_literals;

namespace {

// What the application logged about its automatic shutdown, in order.
std::vector<std::string> automaticShutdownLines(const std::string& log) {
    const std::string category = "DelayedShutdown: ";
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (const auto at = line.find(category); at != std::string::npos) found.push_back(line.substr(at + category.size()));
    }
    return found;
}

} // namespace

TEST(UnansweringBrowser, AnActionFailsWithinTheCallLimitNamingTheBrowserAndTheShutdownCountsAgain) {
    ActionsSession session;
    // Into the application's log even where a journal takes its lines.
    session.setVariable("NAVOREL_LOG_STDERR", "1");
    const std::string chromium = "org.chromium.chromium";
    const SilentDevToolsPort stopped;
    stopped.holdProfile(session.ownProfile(chromium));

    const auto started = std::chrono::steady_clock::now();
    const auto run = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.errorMessage().find("Chromium (org.chromium.chromium) did not answer within 10 seconds"), std::string::npos)
        << run.err;
    // The limit and the application's start, far from the front end's own 150 s.
    EXPECT_LT(waited, 60s);

    // The run held the automatic shutdown; once it ended, the count started.
    const auto log = session.root() / "state" / "navorel" / "navorel.log";
    EXPECT_TRUE(eventually([&] {
        const auto lines = automaticShutdownLines(fileContents(log));
        return std::ranges::find(lines, "Held scheduled automatic app shutdown") != lines.end() &&
               lines.back() == "(Re-)scheduled automatic app shutdown";
    })) << fileContents(log);
}

// A browser that answered earlier in the session and then stopped fails in
// the same words as one that never answered.
TEST(UnansweringBrowser, ABrowserThatStopsAnsweringMidSessionIsNamedAsOneThatNeverAnswered) {
    const std::string chromium = "org.chromium.chromium";
    std::string neverAnswered;
    {
        ActionsSession session;
        const SilentDevToolsPort silent;
        silent.holdProfile(session.ownProfile(chromium));
        neverAnswered = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}}).errorMessage();
    }
    EXPECT_NE(neverAnswered.find("Chromium (org.chromium.chromium) did not answer within 10 seconds."), std::string::npos)
        << neverAnswered;

    ActionsSession session;
    const auto executable = TestBrowser::chromiumExecutable();
    ASSERT_TRUE(executable);
    auto browser = ChromiumProcess::start({.executable = *executable,
                                           .userDataDir = session.ownProfile(chromium),
                                           .headless = true,
                                           .dieWithParent = true});
    ASSERT_TRUE(browser) << browser.error();
    const auto answered = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});
    ASSERT_EQ(answered.status, 0) << answered.err;

    ASSERT_EQ(::kill(browser->pid(), SIGSTOP), 0);
    const auto stopped = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});
    ::kill(browser->pid(), SIGCONT);
    browser->terminate();

    EXPECT_EQ(stopped.status, 1) << stopped.err;
    EXPECT_EQ(stopped.errorMessage(), neverAnswered) << stopped.err;
}
