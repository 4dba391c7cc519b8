/*
 * Keeps the terms a script may use (classes, properties, commands) in a form where the longest
 * phrase starting at a word can be found quickly. `add` lowercases each name and plural, keeps the
 * first term given for a name, and files every phrase under its first word. Each first word's
 * phrases stay sorted longest first, so `longestMatch` can return the first one that fits. `base`
 * builds one shared set of the built-in terms on first use.
 */
#include "ScriptInterpreter/ScriptTerminology.h"

#include "ScriptInterpreter/ScriptValue.h"

#include <algorithm>

namespace navorel {

namespace {
// Splits on single spaces only, dropping empty runs, so "open  for" gives {"open", "for"} and ""
// gives no words.
std::vector<std::string> splitWords(const std::string& phrase) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < phrase.size()) {
        std::size_t space = phrase.find(' ', start);
        if (space == std::string::npos) space = phrase.size();
        if (space > start) words.push_back(phrase.substr(start, space - start));
        start = space + 1;
    }
    return words;
}
} // namespace

ScriptTerminology::ScriptTerminology(std::vector<ScriptTerm> terms) {
    for (auto& term : terms) add(std::move(term));
}

void ScriptTerminology::add(ScriptTerm term) {
    term.name = lowercased(term.name);
    term.plural = lowercased(term.plural);
    // A repeated name is ignored, plural included, so the first term added under a name wins.
    if (find(term.name)) return;
    // Phrases refer to their term by index, which stays valid as `terms_` grows, where a pointer
    // could be left dangling by reallocation.
    std::size_t index = terms_.size();
    auto addPhrase = [&](const std::string& phrase, bool plural) {
        auto words = splitWords(phrase);
        if (words.empty()) return;
        auto& phrases = byFirstWord_[words.front()];
        phrases.push_back({std::move(words), index, plural});
        // Longest first, and stable, so among phrases of equal length the one added earlier is
        // found first.
        std::stable_sort(phrases.begin(), phrases.end(),
                         [](const Phrase& a, const Phrase& b) { return a.words.size() > b.words.size(); });
    };
    addPhrase(term.name, false);
    if (!term.plural.empty()) addPhrase(term.plural, true);
    terms_.push_back(std::move(term));
}

// Stored phrases are lowercase and compared exactly, so `words` must be lowercased to match. For
// {"open", "for", "access", "f"} the match is "open for access", and it consumes 3 words.
ScriptTerminology::Match ScriptTerminology::longestMatch(const std::vector<std::string>& words) const {
    if (words.empty()) return {};
    auto it = byFirstWord_.find(words.front());
    if (it == byFirstWord_.end()) return {};
    for (const auto& phrase : it->second) {
        // A phrase longer than the words left cannot match, and skipping it keeps `std::equal`
        // from reading past the end of `words`.
        if (phrase.words.size() > words.size()) continue;
        if (std::equal(phrase.words.begin(), phrase.words.end(), words.begin()))
            return {&terms_[phrase.term], phrase.plural, phrase.words.size()};
    }
    return {};
}

// Linear, exact comparison, so `name` must already be lowercased, as `add` makes it.
const ScriptTerm* ScriptTerminology::find(const std::string& name) const {
    for (const auto& term : terms_)
        if (term.name == name) return &term;
    return nullptr;
}

const ScriptTerminology& ScriptTerminology::base() {
    using K = ScriptTerm::Kind;
    // A function-local static, built once on the first call; every later call returns the same
    // object.
    static const ScriptTerminology terms({
        // AppleScript's own.
        {"item", K::className, "items"},
        {"class", K::property},
        {"length", K::property},
        {"rest", K::property},
        {"reverse", K::property},
        {"count", K::command, "", {"each"}},
        {"get", K::command},
        {"delay", K::command},
        {"open for access", K::command, "", {"with write permission"}},
        {"read", K::command, "", {"as", "for", "from", "to"}},
        {"close access", K::command},
        // The standard suite every application shares.
        {"window", K::className, "windows"},
        {"document", K::className, "documents"},
        {"name", K::property},
        {"id", K::property},
        {"index", K::property},
        {"visible", K::property},
        {"frontmost", K::property},
        {"version", K::property},
        {"activate", K::command},
        {"quit", K::command},
        {"close", K::command, "", {"saving"}},
        {"make", K::command, "", {"at", "in", "with properties", "with data"}},
    });
    return terms;
}

} // namespace navorel
