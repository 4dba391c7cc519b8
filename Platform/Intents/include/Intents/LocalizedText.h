#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace navorel {

// A user-visible text as the action framework carries it: a localisation key
// with its English default and translator comment, looked up when shown.
// `arguments` fill the text's "%@" placeholders in order. A verbatim text is
// shown as written in every language.
struct LocalizedText {
    std::string key;
    std::string englishDefault;
    std::string comment;
    std::vector<std::string> arguments;
    bool isVerbatim = false;

    static LocalizedText verbatim(std::string text);

    // The text in the current language with its placeholders filled.
    std::string resolved() const;
    // {"key": ..., "text": ...}; a verbatim text has no key.
    nlohmann::json toJSON() const;

    friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

} // namespace navorel
