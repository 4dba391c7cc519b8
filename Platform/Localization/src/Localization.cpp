/*
 * Keeps one process-wide catalog behind a mutex. text() records each key with its English default
 * and comment, then answers the loaded translation or the default. loadCatalog() reads and parses
 * the file before taking the lock and swaps in a new map only on success, so a failed load keeps
 * the old one. clearCatalog() empties translations but never the recorded keys.
 */
#include "Localization/Localization.h"

#include "BoundedJSON/BoundedJSON.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <mutex>

namespace navorel {

namespace {
struct Catalog {
    std::mutex mutex;
    // std::less<> lets find() take the string_view key directly, without building a std::string.
    std::map<std::string, std::string, std::less<>> translations;
    std::map<std::string, LocalizedEntry> known;
};
Catalog& catalog() {
    static Catalog value;
    return value;
}
} // namespace

std::string Localization::text(std::string_view key, std::string_view englishDefault, std::string_view comment) {
    auto& c = catalog();
    std::lock_guard lock(c.mutex);
    // try_emplace keeps the first default and comment seen for a key, so later lookups that pass
    // other defaults leave the entry unchanged.
    c.known.try_emplace(std::string(key), LocalizedEntry{std::string(englishDefault), std::string(comment)});
    if (auto it = c.translations.find(key); it != c.translations.end()) return it->second;
    return std::string(englishDefault);
}

bool Localization::loadCatalog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    const auto parsed = parseBoundedJSON(text);
    if (!parsed.is_object()) return false;
    std::map<std::string, std::string, std::less<>> loaded;
    for (const auto& [key, value] : parsed.items()) {
        // Values that are not strings are skipped. For example, {"broken": 3} yields no
        // translation, and that key falls back to its default.
        if (value.is_string()) loaded.emplace(key, value.get<std::string>());
    }
    auto& c = catalog();
    std::lock_guard lock(c.mutex);
    c.translations = std::move(loaded);
    return true;
}

void Localization::clearCatalog() {
    auto& c = catalog();
    std::lock_guard lock(c.mutex);
    c.translations.clear();
}

std::map<std::string, LocalizedEntry> Localization::knownKeys() {
    auto& c = catalog();
    std::lock_guard lock(c.mutex);
    return c.known;
}

std::string withPlaceholdersFilled(std::string_view pattern, const std::vector<std::string>& values) {
    std::string out;
    std::size_t from = 0;
    for (const std::string& value : values) {
        const auto at = pattern.find("%@", from);
        if (at == std::string_view::npos) break;
        // The search always continues in `pattern`, never in `out`, so a value's own "%@" is never
        // filled. With "%@ and %@" and {"one"}, the first value fills position 0 and `from`
        // becomes 2. The values then run out, and " and %@" is appended unchanged.
        out.append(pattern, from, at - from);
        out += value;
        from = at + 2;
    }
    out.append(pattern, from);
    return out;
}

} // namespace navorel
