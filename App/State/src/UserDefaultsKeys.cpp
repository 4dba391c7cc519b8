/*
 * Reads and writes the three key kinds against a UserDefaults store. Browser states pass through a
 * stored dictionary of texts: loading parses each text and decodes it, skipping entries that fail,
 * while saving encodes each state as sorted-key JSON text and replaces the whole dictionary. Text
 * dictionaries are stored as they are. Counters accept any JSON number, clamping and truncating
 * fractions.
 */
#include "State/UserDefaultsKeys.h"
#include "BoundedJSON/BoundedJSON.h"

#include "CodableExtensions/JSONEncoder.h"

#include <cmath>
#include <limits>

namespace navorel {

namespace {
// The stored dictionary as texts, or none when it is missing, is not a
// dictionary, or holds any value that is not text.
std::optional<std::map<std::string, std::string>> storedTexts(const UserDefaults& store, const std::string& key) {
    const auto stored = store.object(key);
    // A missing key and a value of another shape both read as nothing, so the caller falls back to
    // its default.
    if (!stored || !stored->is_object()) return std::nullopt;
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : stored->items()) {
        // One bad value drops the whole dictionary, not just that entry.
        if (!value.is_string()) return std::nullopt;
        texts.emplace(name, value.get<std::string>());
    }
    return texts;
}

// Text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string repairedUTF8(const std::string& text) {
    // The replace handler writes U+FFFD for each invalid byte while dumping; parsing the quoted
    // text back yields the repaired string, e.g. "1.0\xff" becomes "1.0" followed by U+FFFD.
    const std::string quoted = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}
} // namespace

std::optional<BrowserStates> BrowserStatesUserDefaultsKey::load() const {
    const auto texts = storedTexts(*store, key);
    if (!texts) return std::nullopt;
    BrowserStates states;
    for (const auto& [identifier, text] : *texts) {
        const auto json = parseBoundedJSON(text);
        // A discarded value marks text that did not parse, such as "{granted"; that entry is left
        // out and the rest still load.
        if (json.is_discarded()) continue;
        // Entries that fail to decode, such as one with no version, are left out, so a dictionary
        // with only bad entries loads as empty rather than as the defaults.
        if (auto state = BrowserState::fromJSON(json)) states.emplace(identifier, std::move(*state));
    }
    return states;
}

void BrowserStatesUserDefaultsKey::save(const BrowserStates& value) const {
    JSONEncoder encoder;
    // Sorted keys keep the text stable: assistiveAccess always comes before version.
    encoder.outputFormatting.sortedKeys = true;
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& [identifier, state] : value) {
        auto text = encoder.encode(nlohmann::json(state));
        // A version reported with broken UTF-8 is kept with the broken bytes
        // replaced rather than losing the browser's whole entry.
        if (!text) text = encoder.encode(nlohmann::json(BrowserState{state.assistiveAccess, repairedUTF8(state.version)}));
        // An entry that still cannot be encoded is dropped from what is written.
        if (!text) continue;
        // The identifier is repaired too, since it becomes a key of the stored object.
        stored[repairedUTF8(identifier)] = std::move(*text);
    }
    // The whole dictionary is replaced, so anything not in value, including entries skipped on
    // load, is gone from the store.
    store->set(key, std::move(stored));
}

std::optional<std::map<std::string, std::string>> StringDictionaryUserDefaultsKey::load() const {
    return storedTexts(*store, key);
}

void StringDictionaryUserDefaultsKey::save(const Value& value) const { store->set(key, nlohmann::json(value)); }

std::optional<std::int64_t> Int64UserDefaultsKey::load() const {
    const auto stored = store->object(key);
    if (!stored) return std::nullopt;
    // Unsigned numbers also count as integers in nlohmann, so they are excluded here and handled
    // below.
    if (stored->is_number_integer() && !stored->is_number_unsigned()) return stored->get<std::int64_t>();
    if (stored->is_number_unsigned()) return static_cast<std::int64_t>(stored->get<std::uint64_t>());
    if (stored->is_number_float()) {
        const double number = stored->get<double>();
        // NaN reads as zero.
        if (std::isnan(number)) return 0;
        // 2^63 and above clamp to the largest value; below -2^63 clamps to the smallest, so -2^63
        // itself still converts exactly.
        if (number >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
        if (number < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
        // The cast truncates toward zero: 2.9 reads 2 and -2.9 reads -2.
        return static_cast<std::int64_t>(number);
    }
    // Text, booleans and other shapes read as nothing.
    return std::nullopt;
}

void Int64UserDefaultsKey::save(const std::int64_t& value) const { store->set(key, value); }

} // namespace navorel
