#pragma once

#include "ScriptedBrowserTesting/InMemoryBrowser.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "ScriptInterpreter/SystemEvents.h"
#include "support/ActionEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace navorel::testing {

// Actions run whole: their scripts composed with the shipped template and
// family library and run by the AppleScript interpreter against Google Chrome
// and Safari held in memory, with System Events answering for the processes a
// test sets up.
template <class Environment = ActionEnvironment>
class InMemoryBrowsersTest : public ::testing::Test {
protected:
    InMemoryBrowsersTest() {
        auto chromeModel = chromeBrowser;
        applications->add("com.google.chrome", "Google Chrome",
                          [chromeModel] { return makeChromiumApplication("Google Chrome", chromeModel); });
        auto safariModel = safariBrowser;
        applications->add(safariBundleIdentifier, "Safari",
                          [safariModel] { return makeSafariApplication(safariView(safariModel)); });
        auto events = systemEvents;
        applications->add(systemEventsBundleIdentifier, "System Events",
                          [events] { return makeSystemEventsApplication(events); });
    }

    std::shared_ptr<InMemoryBrowser> chromeBrowser = std::make_shared<InMemoryBrowser>("124.0.6367.60");
    std::shared_ptr<InMemoryBrowser> safariBrowser = std::make_shared<InMemoryBrowser>("17.4");
    std::shared_ptr<FakeSystemEvents> systemEvents = std::make_shared<FakeSystemEvents>();
    std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
    std::shared_ptr<VirtualScriptClock> clock = std::make_shared<VirtualScriptClock>();
    Environment env;
    DependencyOverride<ScriptHostKey> interpreter{
        std::make_shared<InterpreterScriptHost>(InterpreterScriptHost::Configuration{applications, clock, {}})};
};

} // namespace navorel::testing
