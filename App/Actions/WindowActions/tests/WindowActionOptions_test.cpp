// The option enumerations and parameters the window actions publish.
#include "WindowActions/QxNv_Release_CreateWindow.h"
#include "WindowActions/QxNv_Release_GetListOfWindows.h"
#include "support/WindowActionEnvironment.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;

namespace {

// (raw value, display key, English title) of every case, in order, after the type's key and title.
template <AppEnum E>
std::vector<std::vector<std::string>> textsOf() {
    // Row zero holds the type's key and English title. Each later row holds one case's raw value,
    // display key and English title in allCases order, so a reordered case fails the comparison.
    const auto type = AppEnumDefinition<E>::typeDisplayRepresentation();
    std::vector<std::vector<std::string>> out{{type.key, type.englishDefault}};
    for (const auto& c : AppEnumDefinition<E>::allCases()) {
        out.push_back({c.rawValue, c.display.title.key, c.display.title.englishDefault});
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

} // namespace

// Checks every option enumeration's keys and English texts in order.
TEST(WindowActionOptions, CasesAndTexts) {
    EXPECT_EQ(textsOf<CreateWindow_WindowTypeOption>(),
              (Rows{{"appEnum.CreateWindow.WindowTypeOption.typeDisplayRepresentation", "Window type"},
                    {"standardWindow", "appEnum.CreateWindow.WindowTypeOption.caseDisplayRepresentation.standardWindow",
                     "standard window"},
                    {"privateWindow", "appEnum.CreateWindow.WindowTypeOption.caseDisplayRepresentation.privateWindow",
                     "private window"}}));
    // Every key of one enumeration shares the appEnum.<stem>. prefix, built from the stem in the
    // action's source.
    const std::string list = "appEnum.GetListOfWindows.ListElementsOption.";
    EXPECT_EQ(textsOf<GetListOfWindows_ListElementsOption>(),
              (Rows{{list + "typeDisplayRepresentation", "Which windows to return"},
                    {"all", list + "caseDisplayRepresentation.all", "all windows"},
                    {"first", list + "caseDisplayRepresentation.first", "the first window"},
                    {"last", list + "caseDisplayRepresentation.last", "the last window"},
                    {"random", list + "caseDisplayRepresentation.random", "a random window"}}));
    const std::string privacy = "appEnum.GetListOfWindows.PrivacyFilterOption.";
    EXPECT_EQ(textsOf<GetListOfWindows_PrivacyFilterOption>(),
              (Rows{{privacy + "typeDisplayRepresentation", "Window type"},
                    {"any", privacy + "caseDisplayRepresentation.any", "no"},
                    {"standard", privacy + "caseDisplayRepresentation.standard", "standard windows only"},
                    {"incognito", privacy + "caseDisplayRepresentation.incognito", "private windows only"}}));
    const std::string visibility = "appEnum.GetListOfWindows.VisibilityFilterOption.";
    EXPECT_EQ(textsOf<GetListOfWindows_VisibilityFilterOption>(),
              (Rows{{visibility + "typeDisplayRepresentation", "Window visibility"},
                    {"any", visibility + "caseDisplayRepresentation.any", "no"},
                    {"visible", visibility + "caseDisplayRepresentation.visible", "visible windows only"},
                    {"hidden", visibility + "caseDisplayRepresentation.hidden", "hidden or minimized windows only"}}));
    // incognito is a raw value of the privacy filter only, so it does not parse as a window type.
    EXPECT_FALSE(appEnumFromRawValue<CreateWindow_WindowTypeOption>("incognito"));
}

TEST(WindowActionOptions, ParametersAsTheWorkflowToolListsThem) {
    // Actions are made by name from the environment's registry.
    WindowActionEnvironment env;
    // (action, parameter) -> title key, default
    struct Row {
        std::string action, parameter, titleKey;
        nlohmann::json defaultValue;
        bool optional;
    };
    // The required window parameters have no default, targetContext defaults to the frontmost
    // browser, pauseAfterSucessInSeconds to the JSON string 0.0, and the title string to an empty
    // string.
    const std::vector<Row> rows{
        {"QxNv_Release_CloseWindow", "targetWindow", "intent.CloseWindow.parameter.targetWindow.title", nullptr, false},
        {"QxNv_Release_FocusWindow", "targetWindow", "intent.FocusWindow.parameter.targetWindow.title", nullptr, false},
        {"QxNv_Release_GetFrontmostWindow", "targetContext", "intent.general.parameter.targetContext.title",
         entityJSON(TargetContext::focussed()), false},
        {"QxNv_Release_CreateWindow", "windowType", "intent.CreateWindow.parameter.windowType.title", "standardWindow", false},
        {"QxNv_Release_CreateWindow", "name", "intent.CreateWindow.parameter.name.title", nullptr, true},
        {"QxNv_Release_CreateWindow", "newURL", "intent.CreateWindow.parameter.newURL.title", nullptr, true},
        {"QxNv_Release_CreateWindow", "pauseAfterSucessInSeconds",
         "intent.general.parameter.pauseAfterSucessInSeconds.title", "0.0", false},
        {"QxNv_Release_GetListOfWindows", "listElements", "intent.GetListOfWindows.parameter.listElements.title", "all", false},
        {"QxNv_Release_GetListOfWindows", "privacyFilter", "intent.GetListOfWindows.parameter.privacyFilter.title", "any", false},
        {"QxNv_Release_GetListOfWindows", "titleFilter", "intent.GetListOfWindows.parameter.titleFilter.title", "ignore", false},
        {"QxNv_Release_GetListOfWindows", "title", "intent.GetListOfWindows.parameter.title.title", "", false},
        {"QxNv_Release_GetListOfWindows", "visibilityFilter", "intent.GetListOfWindows.parameter.visibilityFilter.title",
         "any", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action + " " + row.parameter);
        // Each row makes a fresh action, so applyDefault below never sees a value set by an
        // earlier row.
        auto action = env.registry.make(row.action);
        // An ASSERT failure returns from the whole test, so the rows after a missing action or
        // parameter go unchecked.
        ASSERT_TRUE(action);
        auto* parameter = action->parameter(row.parameter);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->title().key, row.titleKey);
        EXPECT_EQ(parameter->isOptional(), row.optional);
        parameter->applyDefault();
        EXPECT_EQ(parameter->valueJSON(), row.defaultValue);
    }

    // The order of parameters() is checked separately: targetContext comes first, and title sits
    // between titleFilter and visibilityFilter.
    std::vector<std::string> order;
    const auto list = env.registry.make("QxNv_Release_GetListOfWindows");
    for (const auto* parameter : list->parameters()) order.push_back(parameter->name());
    EXPECT_EQ(order, (std::vector<std::string>{"targetContext", "listElements", "privacyFilter", "titleFilter", "title",
                                               "visibilityFilter"}));
}

// Reads the summary as JSON: one case for ignore, and a default for every other title filter.
TEST(WindowActionOptions, TheWindowListsSummarySwitchesOnTheTitleFilter) {
    const auto summary = QxNv_Release_GetListOfWindows().parameterSummary().toJSON();
    EXPECT_EQ(summary["switch"], "titleFilter");
    ASSERT_EQ(summary["cases"].size(), 1u);
    EXPECT_EQ(summary["cases"][0]["value"], "ignore");
    EXPECT_EQ(summary["cases"][0]["summary"]["parameters"], nlohmann::json({"listElements", "targetContext"}));
    EXPECT_EQ(summary["cases"][0]["summary"]["otherParameters"],
              nlohmann::json({"privacyFilter", "visibilityFilter", "titleFilter"}));
    // titleString is published under the name title, so only the default case's other parameters
    // end in title.
    EXPECT_EQ(summary["default"]["otherParameters"],
              nlohmann::json({"privacyFilter", "visibilityFilter", "titleFilter", "title"}));
    // Parameters keep the order of the list given to sentence, not the order of their
    // placeholders: windowType comes first in the English text but last here.
    EXPECT_EQ(QxNv_Release_CreateWindow().parameterSummary().toJSON()["parameters"],
              nlohmann::json({"name", "newURL", "targetContext", "windowType"}));
}
