/*
 * Checks that an action description read from the application's JSON lists each choice of an
 * entity parameter once in its flat line of current choices, even when several option sections
 * hold the same value.
 */
#include "NavorelActions/ActionDescription.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

// A running browser is also an installed one: the picker has it in both
// sections, and the flat list of choices names it once.
TEST(ActionDescription, NamesAChoiceOnceWhateverSectionsHoldIt) {
    // The chromium value is the same JSON in two sections, the running and the installed one, so
    // it is the duplicate the flat list must fold into one entry.
    const json frontmost = {{"type", "TargetContext"}, {"id", ".focussed"}, {"name", "frontmost browser"}};
    const json chromium = {{"type", "TargetContext"}, {"id", "org.chromium.chromium"}, {"name", "Chromium"}};
    const json chrome = {{"type", "TargetContext"}, {"id", "com.google.chrome"}, {"name", "Google Chrome"}};
    const auto description = ActionProtocol::readActionDescription({
        {"name", "QxNv_Release_GetListOfTabs"},
        {"title", "Get Browser Tabs"},
        {"parameters",
         {{{"name", "targetContext"},
           {"kind", "entity"},
           {"type", "TargetContext"},
           {"title", "Browser"},
           {"options",
            {{"sections",
              {{{"title", "Dynamic"}, {"items", {{{"value", frontmost}, {"title", "frontmost browser"}}}}},
               {{"title", "Running browsers"}, {"items", {{{"value", chromium}, {"title", "Chromium"}}}}},
               {{"title", "Installed browsers"},
                {"items", {{{"value", chrome}, {"title", "Google Chrome"}}, {{"value", chromium}, {"title", "Chromium"}}}}}}}}}}}},
    });
    ASSERT_TRUE(description) << description.error();
    const std::string text = describedAction(*description);
    // The expected order follows first appearance across the sections: the Dynamic entry, then
    // Chromium from the running section, then Google Chrome, while the second Chromium adds
    // nothing. The six leading spaces and the final line feed make the whole line match.
    EXPECT_NE(text.find("      choices now: .focussed (frontmost browser), org.chromium.chromium (Chromium), "
                        "com.google.chrome (Google Chrome)\n"),
              std::string::npos) << text;
}
