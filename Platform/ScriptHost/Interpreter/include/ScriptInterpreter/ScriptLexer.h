#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace navorel {

struct ScriptToken {
    enum class Kind {
        word,        // an identifier or keyword; `lower` holds it in lower case
        barWord,     // |error|: an identifier that is never a keyword or term
        integer,
        real,
        text,        // a string literal, escapes resolved
        chevron,     // «class utf8»: `text` holds "class utf8"
        symbol,      // ( ) { } , : & + - * / ^ = ≠ < > ≤ ≥
        possessive,  // 's
        newline,
        end,
    };
    Kind kind = Kind::end;
    std::string text;
    std::string lower;
    std::int64_t integer = 0;
    double real = 0;
    int line = 1;

    bool isWord(const char* w) const { return kind == Kind::word && lower == w; }
    bool isSymbol(const char* s) const { return kind == Kind::symbol && text == s; }
};

// Splits AppleScript source into tokens. Comments (--, #, (* *)) vanish,
// "¬" joins a line with the next, and runs of line breaks become one newline
// token. Throws a -2741 ScriptError for text it cannot read.
std::vector<ScriptToken> tokenizeScript(const std::string& source);

} // namespace navorel
