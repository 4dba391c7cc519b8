#pragma once

#include <map>
#include <string>
#include <vector>

namespace navorel {

// The words a dictionary adds to the language. The parser reads a run of
// words as the longest term it knows in the dictionary of the enclosing tell
// block (or the base vocabulary), so "active tab index" is one term and not a
// variable followed by two more.
struct ScriptTerm {
    enum class Kind { className, property, command };
    std::string name;    // lower case, words joined by one space
    Kind kind = Kind::property;
    std::string plural;  // classes: the plural form ("menu bar items")
    // Commands: the labels of their named parameters ("in", "with properties").
    std::vector<std::string> parameterLabels;
};

class ScriptTerminology {
public:
    ScriptTerminology() = default;
    explicit ScriptTerminology(std::vector<ScriptTerm> terms);

    void add(ScriptTerm term);

    struct Match {
        const ScriptTerm* term = nullptr;
        bool plural = false;
        std::size_t wordCount = 0;
    };
    // The longest term whose words start `words` (given in lower case).
    Match longestMatch(const std::vector<std::string>& words) const;
    const ScriptTerm* find(const std::string& name) const;

    // The vocabulary every script has: AppleScript's own classes and
    // commands and the standard suite every application shares.
    static const ScriptTerminology& base();

private:
    struct Phrase {
        std::vector<std::string> words;
        std::size_t term;
        bool plural;
    };
    std::vector<ScriptTerm> terms_;
    std::map<std::string, std::vector<Phrase>> byFirstWord_;
};

} // namespace navorel
