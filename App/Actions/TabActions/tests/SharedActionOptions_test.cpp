/*
 * Checks the option enums shared by the tab actions: their raw values, localisation keys and
 * English titles, in case order, and how raw text decodes back to a case. A local helper flattens
 * every case of an enum into rows and requires that none has a subtitle, so each test compares one
 * table. The pause option stores its delay in seconds as its raw value. Decoding, whether through
 * the enum helpers or IntentValueTraits, accepts only exact raw values.
 */
#include "TabActions/PauseOption.h"
#include "TabActions/StringFilterOption.h"
#include "TabActions/TabSelectionOption.h"
#include "TabActions/WindowTitleFilterEnum.h"

#include "Intents/IntentValue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace navorel;

namespace {

// (raw value, display key, English title) of every case, in order.
template <AppEnum E>
std::vector<std::vector<std::string>> casesOf() {
    // Rows follow allCases() order, so reordering the cases fails the comparison just as a changed
    // text does.
    std::vector<std::vector<std::string>> out;
    for (const auto& c : AppEnumDefinition<E>::allCases()) {
        out.push_back({c.rawValue, c.display.title.key, c.display.title.englishDefault});
        EXPECT_FALSE(c.display.subtitle) << c.rawValue;
    }
    return out;
}

} // namespace

TEST(SharedActionOptions, TabSelectionCasesAndTexts) {
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(casesOf<TabSelectionOption>(),
              (Rows{{"frontTab", "appEnum.TabSelectionOption.caseDisplayRepresentation.frontTab",
                     "active tab of frontmost window"},
                    {"specificTab", "appEnum.TabSelectionOption.caseDisplayRepresentation.specificTab", "specific tab"}}));
    const auto type = AppEnumDefinition<TabSelectionOption>::typeDisplayRepresentation();
    EXPECT_EQ(type.key, "appEnum.TabSelectionOption.typeDisplayRepresentation");
    EXPECT_EQ(type.englishDefault, "Target tab type");
}

// The raw value is the delay written with one decimal, not the case name: p25 has raw value "2.5"
// and doubleValue 2.5. The nine cases run from 0.0 to 4.0 in steps of 0.5, and appEnumAllValues
// lists them in that ascending order.
TEST(SharedActionOptions, PauseCasesCarryTheirSecondsAsRawValues) {
    const std::vector<std::pair<PauseOption, double>> seconds{
        {PauseOption::p00, 0.0}, {PauseOption::p05, 0.5}, {PauseOption::p10, 1.0}, {PauseOption::p15, 1.5},
        {PauseOption::p20, 2.0}, {PauseOption::p25, 2.5}, {PauseOption::p30, 3.0}, {PauseOption::p35, 3.5},
        {PauseOption::p40, 4.0}};
    ASSERT_EQ(appEnumAllValues<PauseOption>().size(), seconds.size());
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        EXPECT_EQ(appEnumAllValues<PauseOption>()[i], seconds[i].first);
        EXPECT_EQ(doubleValue(seconds[i].first), seconds[i].second) << rawValue(seconds[i].first);
    }
    EXPECT_EQ(rawValue(PauseOption::p00), "0.0");
    EXPECT_EQ(rawValue(PauseOption::p35), "3.5");
    EXPECT_EQ(appEnumCase(PauseOption::p00).display.title.englishDefault, "no pause");
    EXPECT_EQ(appEnumCase(PauseOption::p25).display.title.key, "appEnum.PauseOption.caseDisplayRepresentation.p25");
    EXPECT_EQ(appEnumCase(PauseOption::p25).display.title.englishDefault, "2.5 secs");
    EXPECT_EQ(AppEnumDefinition<PauseOption>::typeDisplayRepresentation().englishDefault, "Pause after execution");
    // The case name is no raw value of a delay option.
    EXPECT_FALSE(appEnumFromRawValue<PauseOption>("p05"));
    EXPECT_EQ(appEnumFromRawValue<PauseOption>("0.5"), PauseOption::p05);
}

// Each title that awaits a value ends in the single ellipsis character U+2026, not three full
// stops. The ignore and noFiltering cases read just "no".
TEST(SharedActionOptions, FilterOptionsUseTheEllipsisCharacter) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::string prefix = "appEnum.StringFilterOption.caseDisplayRepresentation.";
    EXPECT_EQ(casesOf<StringFilterOption>(),
              (Rows{{"ignore", prefix + "ignore", "no"},
                    {"contains", prefix + "contains", "it should contain \u2026"},
                    {"containsCaseSensitive", prefix + "containsCaseSensitive", "it should contain \u2026 (case-sensitive)"},
                    {"equals", prefix + "equals", "it should be exactly \u2026"}}));
    EXPECT_EQ(AppEnumDefinition<StringFilterOption>::typeDisplayRepresentation().englishDefault, "String contents filter");

    const std::string windowPrefix = "appEnum.WindowTitleFilterEnum.caseDisplayRepresentation.";
    EXPECT_EQ(casesOf<WindowTitleFilterEnum>(),
              (Rows{{"noFiltering", windowPrefix + "noFiltering", "no"},
                    {"isExactly", windowPrefix + "isExactly", "is \u2026"},
                    {"contains", windowPrefix + "contains", "contains \u2026"},
                    {"beginsWith", windowPrefix + "beginsWith", "begins with \u2026"},
                    {"endsWith", windowPrefix + "endsWith", "ends with \u2026"},
                    {"regex", windowPrefix + "regex", "matches regular expression \u2026"}}));
    EXPECT_EQ(AppEnumDefinition<WindowTitleFilterEnum>::typeDisplayRepresentation().englishDefault, "Window title filter");
}

// Decoding is exact and case-sensitive. "FrontTab" differs only in case, the empty text names no
// case, and "is" is merely a prefix of "isExactly". IntentValueTraits rejects "front" but accepts
// the raw value "containsCaseSensitive".
TEST(SharedActionOptions, ARawValueThatNamesNoCaseGivesNoValue) {
    EXPECT_FALSE(appEnumFromRawValue<TabSelectionOption>("FrontTab"));
    EXPECT_FALSE(appEnumFromRawValue<StringFilterOption>(""));
    EXPECT_FALSE(appEnumFromRawValue<WindowTitleFilterEnum>("is"));
    EXPECT_FALSE(IntentValueTraits<TabSelectionOption>::decode("front"));
    EXPECT_EQ(IntentValueTraits<StringFilterOption>::decode("containsCaseSensitive"),
              StringFilterOption::containsCaseSensitive);
}
