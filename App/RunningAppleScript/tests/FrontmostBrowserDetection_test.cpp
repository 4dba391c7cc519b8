/*
 * Tests the frontmost-browser detection by queuing fake script-host completions in a
 * RunEnvironment and then reading the calls the host recorded. The script-text test checks which
 * bundle identifiers the generated AppleScript offers. The detection tests show that only an
 * installed, supported identifier in exact lowercase counts as a browser, and that every other
 * reply maps to frontAppIsNotABrowser. The one exception is a no-display host error, which passes
 * through unchanged. The Scriptacular tests show that a focussed target is resolved before any
 * action file is written, and that no temporary files are left afterwards.
 */
#include "RunningAppleScript/FrontmostBrowserDetection.h"

#include "RunningAppleScript/Scriptacular.h"
#include "support/InstalledBrowsers.h"
#include "support/RunEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using nlohmann::json;

namespace {

// Builds the three-item reply the host sends back (success flag, version text, JSON-encoded
// payload), so "com.google.chrome" arrives as the JSON text "\"com.google.chrome\"".
json detectionReply(const std::string& bundleIdentifier) {
    return json::array({true, "", json(bundleIdentifier).dump()});
}

class FrontmostBrowserDetectionTest : public ::testing::Test {
protected:
    RunEnvironment env;
};

TEST(FrontmostBrowserDetectionScript, OffersTheInstalledSupportedBrowsersInRegistryOrder) {
    // Cuts out the single line that starts at the membership test and ends at the next line feed,
    // so the expectation compares only the list of bundle identifiers.
    const auto line = [](const std::string& script) {
        const auto at = script.find("if frontProcessBundleID is in ");
        return script.substr(at, script.find('\n', at) - at);
    };
    EXPECT_EQ(line(frontmostBrowserDetectionScript()),
              "if frontProcessBundleID is in {\"com.google.chrome\", \"com.apple.safari\"} then");
    // An empty TargetContextSet still yields a well-formed empty list rather than dropping the
    // line.
    EXPECT_EQ(line(frontmostBrowserDetectionScript(TargetContextSet{})), "if frontProcessBundleID is in {} then");
}

TEST_F(FrontmostBrowserDetectionTest, AnswersTheInstalledBrowserTheScriptNames) {
    env.host->enqueueReply(detectionReply("com.google.chrome"));

    const auto detected = detectFrontmostBrowser();

    ASSERT_TRUE(detected);
    EXPECT_EQ(*detected, chrome);
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 1u);
    // Detection calls a handler that takes no parameters, and the script text must define that
    // handler under the name the host was asked to run.
    EXPECT_THAT(calls[0].arguments, IsEmpty());
    EXPECT_THAT(calls[0].scriptText, HasSubstr("on " + calls[0].handlerName + "()\n"));
    EXPECT_THAT(calls[0].scriptText, HasSubstr("tell application \"System Events\""));
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

TEST_F(FrontmostBrowserDetectionTest, AnythingElseIsNotABrowser) {
    const std::vector<ScriptCompletion> completions{
        {detectionReply("com.apple.finder"), std::nullopt},
        {detectionReply("com.vivaldi.vivaldi"), std::nullopt}, // supported, but not installed
        {detectionReply("COM.GOOGLE.CHROME"), std::nullopt},
        {json::array({false, "", 0}), std::nullopt},
        {std::nullopt, "Can’t get application \"System Events\". (-1728)"},
        {json::array({true, "", "not json"}), std::nullopt},
    };
    // Each queued completion is consumed by exactly one detection, so the loop checks the six
    // failure shapes one after another against the same host.
    for (const auto& completion : completions) {
        env.host->enqueue(completion);
        const auto detected = detectFrontmostBrowser();
        ASSERT_FALSE(detected);
        EXPECT_EQ(detected.error(), AppleScriptRuntimeError::frontAppIsNotABrowser);
    }
}

TEST_F(FrontmostBrowserDetectionTest, WithoutADisplayTheErrorSaysSo) {
    const std::string noDisplay =
        "There is no display, so no application is in front. Choose the browser instead of the frontmost one. (-10000)";
    env.host->enqueueError(noDisplay);

    const auto detected = detectFrontmostBrowser();

    ASSERT_FALSE(detected);
    // Unlike the -1728 System Events error above, this message is not folded into
    // frontAppIsNotABrowser; the caller receives the host's text unchanged.
    EXPECT_EQ(detected.error(), ScriptHostError{noDisplay});
}

TEST_F(FrontmostBrowserDetectionTest, AnActionAimedAtTheFrontmostBrowserResolvesItBeforeWritingItsFiles) {
    env.host->enqueueReply(detectionReply("com.google.chrome"));
    // Completions are consumed in call order: the first is the detection and the second is the
    // action's own reply.
    env.host->enqueueReply(json::array({true, "124.0", "\"done\""}));
    auto runner = Scriptacular::create("return success(\"done\")", {}, "return 1", TargetContext::focussed(), false);

    const auto result = runner->runReturningString();

    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(runner->targetContext, chrome);
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The detection's own file is all there is while it runs.
    EXPECT_EQ(calls[0].folderFiles.size(), 1u);
    EXPECT_THAT(calls[1].scriptText, HasSubstr("com.google.chrome"));
    // Once detection has run, the action script names the concrete browser instead of the focussed
    // placeholder context.
    EXPECT_THAT(calls[1].scriptText, ::testing::Not(HasSubstr(".focussed")));
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

TEST_F(FrontmostBrowserDetectionTest, AnActionWhoseDetectionFailsWritesNothing) {
    env.host->enqueueReply(detectionReply("com.apple.finder"));
    auto runner = Scriptacular::create("return success(1)", {}, "return 1", TargetContext::focussed(), false);

    const auto result = runner->runReturningString();

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppleScriptRuntimeError::frontAppIsNotABrowser);
    // A failed detection stops the run before the action call, so there is no second call, no
    // temporary file URLs, and the target stays focussed.
    EXPECT_EQ(env.host->calls().size(), 1u);
    EXPECT_FALSE(runner->tempJavascriptURL);
    EXPECT_FALSE(runner->tempApplescriptURL);
    EXPECT_EQ(runner->targetContext, TargetContext::focussed());
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

} // namespace
