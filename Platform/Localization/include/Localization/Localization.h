#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

struct LocalizedEntry {
    std::string englishDefault;
    std::string comment;
};

// Every user-visible text is looked up by its key with its English default and
// a translator comment. The English defaults ship in the code; other languages
// come from a JSON catalog ({"key": "text", ...}) loaded at start-up.
class Localization {
public:
    // The text for `key` in the loaded language, else the English default.
    static std::string text(std::string_view key, std::string_view englishDefault, std::string_view comment = {});

    // Loads a catalog file; answers false (and keeps the current one) when the
    // file is missing or malformed.
    static bool loadCatalog(const std::string& path);
    static void clearCatalog();

    // Every key looked up so far with its default and comment: the source of
    // the English catalog.
    static std::map<std::string, LocalizedEntry> knownKeys();
};

// `pattern` (a localized text) with its "%@" placeholders filled by
// `values` in order. What a value holds is never searched for placeholders,
// and placeholders beyond the values stay as they are.
std::string withPlaceholdersFilled(std::string_view pattern, const std::vector<std::string>& values);

inline std::string localized(std::string_view key, std::string_view englishDefault, std::string_view comment = {}) {
    return Localization::text(key, englishDefault, comment);
}

} // namespace navorel
