/*
 * Checks the three key-action option enums against fixed tables. For each case it checks the
 * order, raw value, English title, missing subtitle, the lookup back from the raw value and, for
 * delay enums, the seconds. It then checks that raw lookup accepts only exact strings, and that
 * localization keys and translator comments follow fixed patterns.
 */
#include "KeyActions/KeyboardModifiersStatus.h"
#include "KeyActions/PostActionDelay.h"
#include "KeyActions/TypingDelay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;

namespace {

// One expected case. `seconds` is checked only for enums that model DoubleAppEnum, so
// KeyboardModifiersStatus rows pass 0.
template <class E>
struct Row {
    E value;
    std::string raw;
    double seconds;
    std::string title;
};

// Compares by position, so a table's order must be the order of `allCases()`.
template <class E>
void expectCases(const std::vector<Row<E>>& rows, const std::string& type) {
    const auto& cases = AppEnumDefinition<E>::allCases();
    // ASSERT returns before the loop reads `cases[i]`, so a table of the wrong length cannot index
    // past the end.
    ASSERT_EQ(cases.size(), rows.size()) << type;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(cases[i].value, rows[i].value) << type << " " << i;
        EXPECT_EQ(cases[i].rawValue, rows[i].raw);
        EXPECT_EQ(cases[i].display.title.englishDefault, rows[i].title);
        EXPECT_FALSE(cases[i].display.subtitle);
        // Round trip: the raw string must map back to the same case.
        EXPECT_EQ(appEnumFromRawValue<E>(rows[i].raw), rows[i].value);
        // The branch is compiled only for enums modelling DoubleAppEnum, so `doubleValue` never
        // has to exist for KeyboardModifiersStatus.
        if constexpr (DoubleAppEnum<E>) {
            // EXPECT_DOUBLE_EQ allows a few ULPs, so a stored 0.1 compares equal to the literal
            // even if it was computed differently.
            EXPECT_DOUBLE_EQ(doubleValue(rows[i].value), rows[i].seconds);
        }
    }
}

TEST(KeyOptions, PostActionDelayCases) {
    using enum PostActionDelay;
    // Post-action raw values carry one decimal place ("0.0"), typing delays two ("0.00").
    expectCases<PostActionDelay>({{none, "0.0", 0, "no pause"},
                                  {s0_2, "0.2", 0.2, "0.2 secs"},
                                  {s0_5, "0.5", 0.5, "0.5 secs"},
                                  {s1_0, "1.0", 1.0, "1.0 secs"},
                                  {s1_5, "1.5", 1.5, "1.5 secs"},
                                  {s2_0, "2.0", 2.0, "2.0 secs"},
                                  {s3_0, "3.0", 3.0, "3.0 secs"},
                                  {s4_0, "4.0", 4.0, "4.0 secs"}},
                                 "PostActionDelay");
}

TEST(KeyOptions, TypingDelayCases) {
    using enum TypingDelay;
    expectCases<TypingDelay>({{none, "0.00", 0, "no pause"},
                              {s0_01, "0.01", 0.01, "0.01 secs"},
                              {s0_02, "0.02", 0.02, "0.02 secs"},
                              {s0_05, "0.05", 0.05, "0.05 secs"},
                              {s0_10, "0.10", 0.10, "0.10 secs"},
                              {s0_15, "0.15", 0.15, "0.15 secs"},
                              {s0_20, "0.20", 0.20, "0.20 secs"},
                              {s0_30, "0.30", 0.30, "0.30 secs"},
                              {s0_40, "0.40", 0.40, "0.40 secs"}},
                             "TypingDelay");
}

TEST(KeyOptions, KeyboardModifiersStatusCases) {
    using enum KeyboardModifiersStatus;
    // Neither case has seconds; the 0 is never looked at.
    expectCases<KeyboardModifiersStatus>({{enabled, "enabled", 0, "with modifiers"},
                                          {disabled, "disabled", 0, "without modifiers"}},
                                         "KeyboardModifiersStatus");
}

// Lookup is by exact string, not by number: "0.20" and "0" name existing delays in another
// spelling and still fail, as do a trailing space, a value between cases and a change of letter
// case.
TEST(KeyOptions, RawValuesMatchExactly) {
    EXPECT_EQ(appEnumFromRawValue<PostActionDelay>("0.20"), std::nullopt);
    EXPECT_EQ(appEnumFromRawValue<PostActionDelay>("0"), std::nullopt);
    EXPECT_EQ(appEnumFromRawValue<PostActionDelay>("0.5 "), std::nullopt);
    EXPECT_EQ(appEnumFromRawValue<PostActionDelay>("2.5"), std::nullopt);
    EXPECT_EQ(appEnumFromRawValue<TypingDelay>("0.2"), std::nullopt);
    EXPECT_EQ(appEnumFromRawValue<KeyboardModifiersStatus>("Enabled"), std::nullopt);
}

// Keys follow "appEnum.<Type>.typeDisplayRepresentation" and
// "appEnum.<Type>.caseDisplayRepresentation.<case>". A case comment ends with the case name, with
// underscores turned into spaces: s0_2 becomes "(s0 2)".
TEST(KeyOptions, DisplayTextsFollowTheTranslatorPatterns) {
    const auto type = AppEnumDefinition<TypingDelay>::typeDisplayRepresentation();
    EXPECT_EQ(type.key, "appEnum.TypingDelay.typeDisplayRepresentation");
    EXPECT_EQ(type.englishDefault, "Delay between keystrokes");
    EXPECT_EQ(type.comment,
              "Name of the typing delay choice group in Shortcuts; displayed as \"Delay between keystrokes\".");
    EXPECT_EQ(AppEnumDefinition<PostActionDelay>::typeDisplayRepresentation().englishDefault, "Pause after action");
    EXPECT_EQ(AppEnumDefinition<KeyboardModifiersStatus>::typeDisplayRepresentation().englishDefault,
              "Keyboard modifiers toggle");

    const auto& s0_2 = appEnumCase(PostActionDelay::s0_2).display.title;
    EXPECT_EQ(s0_2.key, "appEnum.PostActionDelay.caseDisplayRepresentation.s0_2");
    EXPECT_EQ(s0_2.comment, "Option for choosing 0.2 secs as the post action delay setting (s0 2).");
    const auto& enabled = appEnumCase(KeyboardModifiersStatus::enabled).display.title;
    EXPECT_EQ(enabled.key, "appEnum.KeyboardModifiersStatus.caseDisplayRepresentation.enabled");
    EXPECT_EQ(enabled.comment,
              "Option for choosing with modifiers as the keyboard modifiers status setting (enabled).");
}

} // namespace
