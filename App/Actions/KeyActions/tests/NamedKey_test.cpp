/*
 * Tests the named-key table that NamedKeyProvider and NamedKey lookups serve. It covers six fixed
 * sections holding 59 distinct keycodes, each of which maps to a Linux key code, and the names,
 * localization keys and translator comments of sample keys. It also covers the entity query by
 * identifier strings and the JSON round trip.
 */
#include "KeyActions/NamedKey.h"

#include "Intents/IntentValue.h"

#include "Keyboard/LinuxKeyCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using namespace navorel;

namespace {

// Keeps the query's order and repeats, so comparing against a list checks both.
std::vector<std::string> names(const std::vector<NamedKey>& keys) {
    std::vector<std::string> out;
    for (const auto& key : keys) out.push_back(key.name.englishDefault);
    return out;
}

// The section sizes add up to 9+4+4+20+18+4 = 59, the count of distinct codes checked at the end.
TEST(NamedKeys, SixSectionsOfFiftyNineKeys) {
    const auto collection = NamedKeyProvider().results();
    struct Expected {
        std::string title, key;
        std::size_t rows;
    };
    const Expected sections[] = {
        {"Miscellaneous", "entity.NamedKey.query.section.miscellaneous", 9},
        {"Navigation", "entity.NamedKey.query.section.navigation", 4},
        {"Arrow keys", "entity.NamedKey.query.section.arrowKeys", 4},
        {"Function keys", "entity.NamedKey.query.section.functionKeys", 20},
        {"Numeric Keypad", "entity.NamedKey.query.section.numericKeypad", 18},
        {"JIS", "entity.NamedKey.query.section.jis", 4},
    };
    // ASSERT stops the test before the loop indexes six sections that may not exist.
    ASSERT_EQ(collection.sections.size(), 6u);
    EXPECT_FALSE(collection.promptLabel);
    EXPECT_FALSE(collection.usesIndexedCollation);
    std::set<std::int64_t> codes;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& section = collection.sections[i];
        EXPECT_EQ(section.title->englishDefault, sections[i].title);
        EXPECT_EQ(section.title->key, sections[i].key);
        EXPECT_EQ(section.items.size(), sections[i].rows) << sections[i].title;
        for (const auto& item : section.items) {
            EXPECT_FALSE(item.display);
            // A key's identifier is its keycode.
            EXPECT_EQ(item.value.id, item.value.keycode);
            // Function keys read the same in every language.
            EXPECT_EQ(item.value.name.isVerbatim, i == 3) << item.value.name.englishDefault;
            codes.insert(item.value.keycode);
            // Every key can be pressed here.
            EXPECT_TRUE(linuxKeyCode(static_cast<CGKeyCode>(item.value.keycode))) << item.value.keycode;
        }
    }
    // Equal to the sum of the section sizes only if no keycode appears in two places.
    EXPECT_EQ(codes.size(), 59u);
    // The expected value borrows the item's own name, so this compares only id and keycode (51 for
    // both).
    EXPECT_EQ(collection.sections.front().items.front().value, (NamedKey{51, 51, collection.sections[0].items[0].value.name}));
    EXPECT_EQ(collection.sections.front().items.front().value.name.englishDefault, "Backspace");
    EXPECT_EQ(collection.sections.back().items.back().value.name.englishDefault, "JIS Yen");
    EXPECT_EQ(collection.sections.back().items.back().value.keycode, 93);
}

// F1 and F20 carry an empty localization key, matching the verbatim names of the function-key
// section.
TEST(NamedKeys, CodesAndNamesOfTheTable) {
    struct Row {
        std::int64_t code;
        std::string name, key;
    };
    const Row rows[] = {
        {117, "Delete", "entity.NamedKey.query.item.delete"},
        {10, "Section Sign", "entity.NamedKey.query.item.sectionSign"},
        {121, "Page Down", "entity.NamedKey.query.item.pageDown"},
        {123, "Left \u2190", "entity.NamedKey.query.item.left"},
        {126, "Up \u2191", "entity.NamedKey.query.item.up"},
        {122, "F1", ""},
        {90, "F20", ""},
        {91, "Keypad 8", "entity.NamedKey.query.item.keypad8"},
        {67, "Keypad *", "entity.NamedKey.query.item.keypadMultiply"},
        {95, "JIS Keypad ,", "entity.NamedKey.query.item.jisKeypadComma"},
        {102, "JIS Eisu", "entity.NamedKey.query.item.jisEisu"},
    };
    for (const auto& row : rows) {
        const auto key = NamedKey::withKeycode(row.code);
        ASSERT_TRUE(key) << row.code;
        EXPECT_EQ(key->name.englishDefault, row.name);
        EXPECT_EQ(key->name.key, row.key);
        // The resolved display title must read the same as the English name.
        EXPECT_EQ(AppEntityDefinition<NamedKey>::displayRepresentation(*key).title.resolved(), row.name);
    }
}

TEST(NamedKeys, TranslatorComments) {
    // Section 5 is the JIS section, the last row of the table above.
    EXPECT_EQ(namedKeySections()[5].label.comment,
              "Query section label grouping jis choices for the named key reference picker.");
    EXPECT_EQ(NamedKey::withKeycode(36)->name.comment,
              "Named-key picker item for the Return key. Use standard macOS keyboard terminology.");
    EXPECT_EQ(NamedKey::withKeycode(124)->name.comment,
              "Named-key picker item for the Right arrow key. Preserve the arrow symbol.");
    EXPECT_EQ(NamedKey::withKeycode(71)->name.comment,
              "Named-key picker item for Keypad Clear. Preserve the key symbol or number and localize the keypad "
              "terminology.");
    EXPECT_EQ(NamedKey::withKeycode(75)->name.comment,
              "Named-key picker item for the slash key on the numeric keypad. Preserve the / symbol and localize the "
              "keypad terminology.");
    EXPECT_EQ(NamedKey::withKeycode(104)->name.comment,
              "Named-key picker item for JIS Kana. Keep JIS verbatim and use standard localized keyboard terminology "
              "for the key name.");
    const auto type = AppEntityDefinition<NamedKey>::typeDisplayRepresentation();
    EXPECT_EQ(type.englishDefault, "Key");
    EXPECT_EQ(type.comment, "Type name for a named key reference returned to Shortcuts; displayed as \"Key\".");
}

// Identifiers are keycodes as decimal strings. Answers come in table order, each key once:
// {"126","51","126"} gives Backspace (first section) before Up, and Up only once. Codes outside
// the table (0, 200), non-numbers, a trailing space, an empty string and an empty list give
// nothing.
TEST(NamedKeys, QueryAnswersInTableOrderOnce) {
    const auto query = AppEntityDefinition<NamedKey>::defaultQuery();
    struct Case {
        std::vector<std::string> identifiers;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"36"}, {"Return"}},
        {{"126", "51", "126"}, {"Backspace", "Up \u2191"}},
        {{"0"}, {}},
        {{"200"}, {}},
        {{"x", "36 ", ""}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(query->entitiesFor(c.identifiers)), c.names);
    const auto returnKey = query->entitiesFor({"36"});
    ASSERT_EQ(returnKey.size(), 1u);
    EXPECT_EQ(returnKey[0].id, 36);
    EXPECT_EQ(returnKey[0].keycode, 36);
    // Text search finds nothing, even for a name that exists.
    EXPECT_TRUE(query->entitiesMatching("Return").empty());
}

} // namespace

namespace {

// Encoding writes the keycode and the English display title. Decoding accepts that object or a
// bare string of digits, and gives none for a code outside the table ("7").
TEST(NamedKeys, TravelAsJSONAndComeBackWithTheirName) {
    const auto up = *NamedKey::withKeycode(126);
    const auto json = IntentValueTraits<NamedKey>::encode(up);
    EXPECT_EQ(json["keycode"], 126);
    EXPECT_EQ(json["displayTitle"], "Up \u2191");
    EXPECT_EQ(IntentValueTraits<NamedKey>::decode(json), up);
    EXPECT_EQ(IntentValueTraits<NamedKey>::decode(nlohmann::json("126")), up);
    EXPECT_FALSE(IntentValueTraits<NamedKey>::decode(nlohmann::json("7")));
}

} // namespace
