#pragma once

#include "BrowserTesting/TestPageServer.h"
#include "ScriptedBrowserTesting/ScriptedChromium.h"
#include "support/ActionEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace navorel::testing {

// The private headless Chromium as scripts and actions name it.
inline const TargetContext chromium(ScriptedChromium::bundleIdentifier, "Chromium");

// Actions run against a private headless Chromium and a page server of its
// own, both shared by a suite's tests: a suite's SetUpTestSuite calls this
// one's and then serves its pages. Each test's actions run in an environment
// of their own whose scripts reach the browser.
template <class Environment = ActionEnvironment>
class ChromiumActionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The server first: a suite serves its pages even when the browser
        // did not start, and its tests then fail one by one.
        pages = new TestPageServer;
        auto started = ScriptedChromium::start();
        ASSERT_TRUE(started) << started.error();
        harness = std::move(*started).release();
    }
    static void TearDownTestSuite() {
        delete pages;
        pages = nullptr;
        delete harness;
        harness = nullptr;
    }

    void SetUp() override { ASSERT_NE(harness, nullptr); }

    // The page in a tab of its own, as an earlier action would have handed it on.
    BrowserTabEntity openPage(const std::string& path, const std::string& title) {
        const std::string tab = harness->openPage(pages->url(path), title);
        EXPECT_FALSE(tab.empty()) << "the page " << path << " never showed its title " << title;
        return tabEntity(chromium, tab, title, pages->url(path));
    }

    // Runs the action on `tab` as a specific tab.
    std::expected<IntentResult, ActionFailure> run(const std::string& action, const BrowserTabEntity& tab,
                                                   nlohmann::json parameters) {
        parameters["tabSelection"] = "specificTab";
        parameters["targetTab"] = entityJSON(tab);
        return env.run(action, parameters);
    }

    // What the page itself says `expression` is.
    nlohmann::json pageValue(const BrowserTabEntity& tab, const std::string& expression) {
        auto value = harness->evaluate(tab.id(), expression);
        EXPECT_TRUE(value) << value.error();
        return value ? *value : nlohmann::json();
    }

    static inline ScriptedChromium* harness = nullptr;
    static inline TestPageServer* pages = nullptr;
    Environment env;
    DependencyOverride<ScriptHostKey> interpreter{harness ? harness->scriptHost() : nullptr};
};

} // namespace navorel::testing
