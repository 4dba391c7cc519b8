/*
 * Checks the exact AppleScript text of the action prelude snippets: the window-count guard, the
 * front-tab prelude ending in the JavaScript placeholder, the lookup of a requested window, and
 * the lookup of a tab by identifier. It also checks that quotes coming from a workflow are escaped
 * inside string literals.
 */
#include "RunningAppleScript/ActionPreludeSnippets.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {
const std::string guard = "-- Check for available browser windows\n"
                          "if (count of windows) is 0 then\n"
                          "  return failure(2)\n"
                          "end if";
}

TEST(ActionPreludeSnippets, WindowGuardAndFrontTabPrelude) {
    EXPECT_EQ(windowCountGuardSnippet(), guard);
    // The guard is returned by reference to one stored string, not rebuilt on each call.
    EXPECT_EQ(&windowCountGuardSnippet(), &windowCountGuardSnippet());
    EXPECT_EQ(frontTabJavascriptPayload(),
              guard + "\nset {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()\n"
                      "set nativeTab to FRONT_TAB\n"
                      "__JAVASCRIPT_EXECUTION_CODE__");
}

TEST(ActionPreludeSnippets, SpecificWindow) {
    EXPECT_EQ(specificWindowSnippet("1731"),
              "-- Check for specific browser window\n"
              "set nativeWindow to my findNativeWindowWithID(\"1731\")\n"
              "if nativeWindow is missing value or nativeWindow is null then\n"
              "  return failure(7)\n"
              "end if\n"
              "\n"
              "set REQUESTED_WINDOW to nativeWindow");
    // A window identifier comes from the workflow; it must not end the literal.
    EXPECT_NE(specificWindowSnippet("1\") & (do shell script \"id").find(
                  "findNativeWindowWithID(\"1\\\") & (do shell script \\\"id\")\n"),
              std::string::npos);
}

TEST(ActionPreludeSnippets, SpecificTabTakesTheBrowsersOwnTabIdentifier) {
    // The part after the first colon is kept ("com.apple.safari:4711:2" gives "4711:2"), text
    // without a colon is kept whole, and quotes are escaped.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"com.apple.safari:4711:2", "4711:2"},
        {"com.google.chrome:1234", "1234"},
        {"1234", "1234"},
        {"com.google.chrome:9\" & quit & \"", "9\\\" & quit & \\\""},
    };
    for (const auto& [fullID, quoted] : cases) {
        EXPECT_EQ(specificTabJavascriptPayload(fullID),
                  guard + "\nset tabID to \"" + quoted + "\"\n"
                          "set nativeObjects to my findNativeTabAndWindowForTabID(tabID)\n"
                          "if nativeObjects is missing value or nativeObjects is null then\n"
                          "  return failure(5)\n"
                          "end if\n"
                          "\n"
                          "set {nativeTab, nativeWindow} to nativeObjects\n"
                          "__JAVASCRIPT_EXECUTION_CODE__")
            << fullID;
    }
}
