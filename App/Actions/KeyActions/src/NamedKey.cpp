#include "KeyActions/NamedKey.h"

#include "Intents/IntentValue.h"

#include <algorithm>
#include <charconv>

namespace navorel {

namespace {

LocalizedText sectionLabel(const std::string& key, const std::string& english, const std::string& lowerCase) {
    return {"entity.NamedKey.query.section." + key, english,
            "Query section label grouping " + lowerCase + " choices for the named key reference picker."};
}

NamedKeyItem item(const std::string& key, const std::string& english, std::int64_t keycode, std::string comment) {
    return {LocalizedText{"entity.NamedKey.query.item." + key, english, std::move(comment)}, keycode};
}

// Rows of the miscellaneous and navigation sections.
NamedKeyItem plainKey(const std::string& key, const std::string& english, std::int64_t keycode) {
    return item(key, english, keycode,
                "Named-key picker item for the " + english + " key. Use standard macOS keyboard terminology.");
}

NamedKeyItem arrowKey(const std::string& key, const std::string& english, const std::string& direction,
                      std::int64_t keycode) {
    return item(key, english, keycode,
                "Named-key picker item for the " + direction + " arrow key. Preserve the arrow symbol.");
}

NamedKeyItem functionKey(int number, std::int64_t keycode) {
    return {LocalizedText::verbatim("F" + std::to_string(number)), keycode};
}

NamedKeyItem keypadKey(const std::string& key, const std::string& english, std::int64_t keycode) {
    return item(key, english, keycode,
                "Named-key picker item for " + english +
                    ". Preserve the key symbol or number and localize the keypad terminology.");
}

NamedKeyItem keypadSign(const std::string& key, const std::string& english, const std::string& word,
                        const std::string& sign, std::int64_t keycode) {
    return item(key, english, keycode,
                "Named-key picker item for the " + word + " key on the numeric keypad. Preserve the " + sign +
                    " symbol and localize the keypad terminology.");
}

NamedKeyItem jisKey(const std::string& key, const std::string& english, std::int64_t keycode) {
    return item(key, english, keycode,
                "Named-key picker item for " + english +
                    ". Keep JIS verbatim and use standard localized keyboard terminology for the key name.");
}

std::vector<NamedKeySection> makeSections() {
    return {
        {sectionLabel("miscellaneous", "Miscellaneous", "miscellaneous"),
         {plainKey("backspace", "Backspace", 51), plainKey("delete", "Delete", 117), plainKey("enter", "Enter", 76),
          plainKey("escape", "Escape", 53), plainKey("help", "Help", 114), plainKey("return", "Return", 36),
          plainKey("sectionSign", "Section Sign", 10), plainKey("space", "Space", 49), plainKey("tab", "Tab", 48)}},
        {sectionLabel("navigation", "Navigation", "navigation"),
         {plainKey("home", "Home", 115), plainKey("end", "End", 119), plainKey("pageUp", "Page Up", 116),
          plainKey("pageDown", "Page Down", 121)}},
        {sectionLabel("arrowKeys", "Arrow keys", "arrow keys"),
         {arrowKey("left", "Left \u2190", "Left", 123), arrowKey("right", "Right \u2192", "Right", 124),
          arrowKey("down", "Down \u2193", "Down", 125), arrowKey("up", "Up \u2191", "Up", 126)}},
        {sectionLabel("functionKeys", "Function keys", "function keys"),
         {functionKey(1, 122),  functionKey(2, 120),  functionKey(3, 99),   functionKey(4, 118),
          functionKey(5, 96),   functionKey(6, 97),   functionKey(7, 98),   functionKey(8, 100),
          functionKey(9, 101),  functionKey(10, 109), functionKey(11, 103), functionKey(12, 111),
          functionKey(13, 105), functionKey(14, 107), functionKey(15, 113), functionKey(16, 106),
          functionKey(17, 64),  functionKey(18, 79),  functionKey(19, 80),  functionKey(20, 90)}},
        {sectionLabel("numericKeypad", "Numeric Keypad", "numeric keypad"),
         {keypadKey("keypad0", "Keypad 0", 82), keypadKey("keypad1", "Keypad 1", 83),
          keypadKey("keypad2", "Keypad 2", 84), keypadKey("keypad3", "Keypad 3", 85),
          keypadKey("keypad4", "Keypad 4", 86), keypadKey("keypad5", "Keypad 5", 87),
          keypadKey("keypad6", "Keypad 6", 88), keypadKey("keypad7", "Keypad 7", 89),
          keypadKey("keypad8", "Keypad 8", 91), keypadKey("keypad9", "Keypad 9", 92),
          keypadSign("keypadDivide", "Keypad /", "slash", "/", 75),
          keypadSign("keypadEquals", "Keypad =", "equals", "=", 81),
          keypadSign("keypadMinus", "Keypad -", "minus", "-", 78),
          keypadSign("keypadMultiply", "Keypad *", "multiplication", "*", 67),
          keypadSign("keypadPlus", "Keypad +", "plus", "+", 69),
          keypadSign("keypadDecimal", "Keypad .", "decimal", ".", 65), keypadKey("keypadClear", "Keypad Clear", 71),
          item("jisKeypadComma", "JIS Keypad ,", 95,
               "Named-key picker item for the comma key on a JIS numeric keypad. Keep JIS verbatim, preserve the "
               "comma, and localize the keypad terminology.")}},
        {sectionLabel("jis", "JIS", "jis"),
         {jisKey("jisEisu", "JIS Eisu", 102), jisKey("jisKana", "JIS Kana", 104),
          jisKey("jisUnderscore", "JIS Underscore", 94), jisKey("jisYen", "JIS Yen", 93)}},
    };
}

NamedKey entity(const NamedKeyItem& row) { return {row.keycode, row.keycode, row.name}; }

std::optional<std::int64_t> integer(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end) return std::nullopt;
    return value;
}

} // namespace

const std::vector<NamedKeySection>& namedKeySections() {
    static const std::vector<NamedKeySection> sections = makeSections();
    return sections;
}

std::optional<NamedKey> NamedKey::withKeycode(std::int64_t keycode) {
    for (const auto& section : namedKeySections())
        for (const auto& row : section.items)
            if (row.keycode == keycode) return entity(row);
    return std::nullopt;
}

std::vector<NamedKey> NamedKey::Query::entitiesFor(const std::vector<std::string>& identifiers) const {
    std::vector<std::int64_t> codes;
    for (const auto& identifier : identifiers)
        if (auto code = integer(identifier)) codes.push_back(*code);
    std::vector<NamedKey> out;
    for (const auto& section : namedKeySections())
        for (const auto& row : section.items)
            if (std::ranges::find(codes, row.keycode) != codes.end()) out.push_back(entity(row));
    return out;
}

std::vector<NamedKey> NamedKey::Query::suggestedEntities() const {
    std::vector<NamedKey> out;
    for (const auto& section : namedKeySections())
        for (const auto& row : section.items) out.push_back(entity(row));
    return out;
}

IntentItemCollection<NamedKey> NamedKeyProvider::results() const {
    static const IntentItemCollection<NamedKey> collection = [] {
        IntentItemCollection<NamedKey> out;
        for (const auto& section : namedKeySections()) {
            IntentItemSection<NamedKey> items{section.label, {}};
            for (const auto& row : section.items) items.items.push_back({entity(row), std::nullopt});
            out.sections.push_back(std::move(items));
        }
        return out;
    }();
    return collection;
}

LocalizedText AppEntityDefinition<NamedKey>::typeDisplayRepresentation() {
    return {"entity.NamedKey.typeDisplayRepresentation", "Key",
            "Type name for a named key reference returned to Shortcuts; displayed as \"Key\"."};
}

const std::vector<EntityProperty<NamedKey>>& AppEntityDefinition<NamedKey>::properties() {
    // The name is not stored: it follows from the key code, so a key read
    // back from its JSON form shows in the current language.
    static const std::vector<EntityProperty<NamedKey>> list{
        entityProperty<NamedKey>("id", &NamedKey::id),
        entityProperty<NamedKey>(
            "keycode", [](const NamedKey& key) { return key.keycode; },
            [](NamedKey& key, std::int64_t keycode) {
                key.keycode = keycode;
                if (auto known = NamedKey::withKeycode(keycode)) key.name = known->name;
            }),
    };
    return list;
}

std::shared_ptr<const EntityQuery<NamedKey>> AppEntityDefinition<NamedKey>::defaultQuery() {
    static const auto query = std::make_shared<const NamedKey::Query>();
    return query;
}

} // namespace navorel
