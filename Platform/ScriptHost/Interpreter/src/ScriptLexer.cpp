/*
 * Turns script source text into a flat list of tokens, each stamped with the line it was pushed
 * on. tokenizeScript builds a Lexer over the source, and tokens() tries each read method in a
 * fixed order at the current position until one consumes input; if none does, it raises a syntax
 * error. Line breaks become newline tokens, and a run of them collapses into one. The list always
 * ends with an end token, and a newline token goes before it unless the list is empty or already
 * ends with one.
 */
#include "ScriptInterpreter/ScriptLexer.h"

#include "ScriptInterpreter/ScriptError.h"
#include "ScriptInterpreter/ScriptValue.h"

#include <charconv>
#include <cstring>

namespace navorel {

namespace {

// Compares at most strlen(prefix) bytes from position i, so a remainder shorter than the prefix
// never matches.
bool startsWith(const std::string& s, std::size_t i, const char* prefix) {
    return s.compare(i, std::strlen(prefix), prefix) == 0;
}

// ASCII only; bytes of 0x80 and above are judged separately by startsWord.
bool isWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Characters outside ASCII that carry meaning and so never belong to a word.
const char* const specialSymbols[] = {"¬", "«", "»", "≠", "≤", "≥", "“", "”", "’", "÷"};

// Gives the byte length of the special symbol that starts at i, or 0 when none does, so callers
// can both test for a symbol and skip it.
std::size_t specialAt(const std::string& s, std::size_t i) {
    for (const char* symbol : specialSymbols)
        if (startsWith(s, i, symbol)) return std::strlen(symbol);
    return 0;
}

[[noreturn]] void syntaxError(int line, const std::string& what) {
    throw ScriptError(ScriptErrorNumber::syntax, "Syntax error on line " + std::to_string(line) + ": " + what + ".");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the source front to back. Each `read…` method either takes the
// construct that starts at the current position (and answers true) or
// leaves the position where it was.
class Lexer {
public:
    // source_ is only a reference, so the source string must outlive the Lexer; tokenizeScript
    // keeps both alive for a single call.
    explicit Lexer(const std::string& source) : source_(source), n_(source.size()) {}

    std::vector<ScriptToken> tokens() {
        while (i_ < n_) {
            // The order matters: comments come before symbols so "--" is not read as two minus
            // signs, and numbers come before words because digits are also word bytes, so "2x"
            // gives the integer 2 and then the word x.
            if (readLayout() || readComment() || readText() || readChevron() || readBarWord() || readPossessive() ||
                readNumber() || readWord() || readSymbol())
                continue;
            // Only one byte is shown, so for a character such as a lone "»" the message holds just
            // the first byte of its UTF-8 sequence.
            syntaxError(line_, "unexpected character “" + source_.substr(i_, 1) + "”");
        }
        pushNewline();
        push({ScriptToken::Kind::end});
        // The tokens are moved out, so tokens() is meant to be called once per Lexer.
        return std::move(tokens_);
    }

private:
    const std::string& source_;
    const std::size_t n_;
    std::size_t i_ = 0;
    int line_ = 1;
    std::vector<ScriptToken> tokens_;

    bool at(const char* prefix) const { return startsWith(source_, i_, prefix); }
    // Widened to unsigned so that tests such as >= 0x80 see bytes outside ASCII as large values
    // rather than negative ones.
    unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(source_[at]); }

    // The line is taken when the token is pushed, so a text that spans lines carries the line
    // where its closing quote was found.
    void push(ScriptToken token) {
        token.line = line_;
        tokens_.push_back(std::move(token));
    }
    void pushNewline() {
        // Blank lines, leading line breaks and comment-only lines therefore add no newline token,
        // and the parser never sees two newline tokens in a row.
        if (!tokens_.empty() && tokens_.back().kind != ScriptToken::Kind::newline) push({ScriptToken::Kind::newline});
    }

    // Line breaks, white space and "¬", which joins a line with the next.
    bool readLayout() {
        unsigned char c = byte(i_);
        if (c == '\n' || c == '\r') {
            pushNewline();
            ++line_;
            // CR LF counts as one line break and gives one newline token; a lone CR also ends a
            // line.
            if (c == '\r' && i_ + 1 < n_ && source_[i_ + 1] == '\n') ++i_;
            ++i_;
            return true;
        }
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++i_;
            return true;
        }
        if (at("\xC2\xA0")) { // no-break space
            i_ += 2;
            return true;
        }
        // After "¬" the code skips spaces and tabs and then one line break without pushing a
        // newline, so "a ¬" followed by "b" on the next line forms one statement while line_ still
        // advances. If anything else follows "¬", such as a comment, the later line break is
        // handled normally.
        if (at("¬")) {
            i_ += std::strlen("¬");
            while (i_ < n_ && (source_[i_] == ' ' || source_[i_] == '\t')) ++i_;
            if (i_ < n_ && source_[i_] == '\r') ++i_;
            if (i_ < n_ && source_[i_] == '\n') {
                ++i_;
                ++line_;
            }
            return true;
        }
        return false;
    }

    // -- and # to the end of the line; (* *) nested.
    bool readComment() {
        // A line comment stops before the line break so that readLayout still emits the newline
        // token that ends the statement.
        if (at("--") || source_[i_] == '#') {
            while (i_ < n_ && source_[i_] != '\n' && source_[i_] != '\r') ++i_;
            return true;
        }
        if (!at("(*")) return false;
        // Nesting is tracked by depth: "(* a (* b *) c *)" goes to depth 1, then 2, then 1, then
        // 0, and the loop stops right after the outer "*)".
        int depth = 0;
        while (i_ < n_) {
            if (at("(*")) {
                ++depth;
                i_ += 2;
            } else if (at("*)")) {
                i_ += 2;
                if (--depth == 0) break;
            } else {
                if (source_[i_] == '\n') ++line_;
                ++i_;
            }
        }
        // Reaching the end of the source still inside a comment is an error, reported on the last
        // line counted.
        if (depth != 0) syntaxError(line_, "unterminated comment");
        return true;
    }

    // "…" or “…”, with the escapes \n \t \r \" \\ resolved.
    bool readText() {
        // A straight text ends only at a straight quote and a curly one only at "”", so the other
        // kind of quote stays literal inside.
        bool curly = at("“");
        if (!curly && source_[i_] != '"') return false;
        i_ += curly ? std::strlen("“") : 1;
        std::string text;
        bool closed = false;
        while (i_ < n_) {
            if (!curly && source_[i_] == '"') {
                ++i_;
                closed = true;
                break;
            }
            if (curly && at("”")) {
                i_ += std::strlen("”");
                closed = true;
                break;
            }
            // A backslash in the last byte fails this bound test and is kept as is; the text is
            // then unclosed and raises the error below.
            if (source_[i_] == '\\' && i_ + 1 < n_) {
                text += escaped(source_[i_ + 1]);
                i_ += 2;
                continue;
            }
            if (source_[i_] == '\n') ++line_;
            text += source_[i_++];
        }
        if (!closed) syntaxError(line_, "a text without its closing quote");
        ScriptToken token{ScriptToken::Kind::text};
        token.text = std::move(text);
        push(std::move(token));
        return true;
    }
    char escaped(char e) const {
        switch (e) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case '"': return '"';
        case '\\': return '\\';
        default: syntaxError(line_, "unknown escape \\" + std::string(1, e) + " in a text");
        }
    }

    // «class utf8»
    bool readChevron() {
        // The first "»" after the "«" closes the token, so chevrons do not nest; "«class utf8»"
        // gives the text "class utf8". Line breaks inside are not counted.
        if (!at("«")) return false;
        std::size_t close = source_.find("»", i_);
        if (close == std::string::npos) syntaxError(line_, "a « without its »");
        ScriptToken token{ScriptToken::Kind::chevron};
        std::size_t start = i_ + std::strlen("«");
        token.text = source_.substr(start, close - start);
        token.lower = lowercased(token.text);
        push(std::move(token));
        i_ = close + std::strlen("»");
        return true;
    }

    // |any text|: a name that is never a keyword or term.
    bool readBarWord() {
        // The name runs to the next "|" with no escapes, so "||" yields an empty name.
        if (source_[i_] != '|') return false;
        std::size_t close = source_.find('|', i_ + 1);
        if (close == std::string::npos) syntaxError(line_, "a | without its closing |");
        ScriptToken token{ScriptToken::Kind::barWord};
        token.text = source_.substr(i_ + 1, close - i_ - 1);
        token.lower = lowercased(token.text);
        push(std::move(token));
        i_ = close + 1;
        return true;
    }

    // 's or ’s after a name or a closing bracket, and not the start of a word.
    bool readPossessive() {
        // The curly apostrophe takes three bytes, so its "s" is checked at i_ + 3 and the whole
        // possessive is 4 bytes long, against 2 for "'s".
        bool straight = source_[i_] == '\'' && startsWith(source_, i_ + 1, "s");
        bool curly = at("’") && i_ + 3 < n_ && source_[i_ + 3] == 's';
        if (!straight && !curly) return false;
        std::size_t length = straight ? 2 : std::strlen("’") + 1;
        bool wordFollows = i_ + length < n_ && isWordByte(byte(i_ + length));
        // In "x's name" the possessive is taken, but in "'sam", or after a number, it is refused;
        // a refused "'" or "’" matches no later reader and ends in the unexpected-character error.
        if (!previousAllowsPossessive() || wordFollows) return false;
        // Both spellings produce the same token text, "'s".
        push({ScriptToken::Kind::possessive, "'s"});
        i_ += length;
        return true;
    }
    bool previousAllowsPossessive() const {
        if (tokens_.empty()) return false;
        const auto& last = tokens_.back();
        return last.kind == ScriptToken::Kind::word || last.kind == ScriptToken::Kind::barWord ||
               last.isSymbol(")") || last.isSymbol("}");
    }

    // 12, 1.5, 2e3; an integer too large for 64 bits becomes a real.
    bool readNumber() {
        // There is no sign here: "-3" is read as a "-" symbol followed by 3, and the parser builds
        // the negation.
        if (!isDigit(source_[i_])) return false;
        std::size_t start = i_;
        skipDigits();
        bool isReal = false;
        // "1.5" is real, but "1." stays the integer 1 because a digit must follow the point; the
        // "." is then left for the other readers.
        if (i_ + 1 < n_ && source_[i_] == '.' && isDigit(source_[i_ + 1])) {
            isReal = true;
            ++i_;
            skipDigits();
        }
        // An exponent counts only when digits follow the optional sign, so "2e3" is real while in
        // "2e" the "e" is left to be read as a word.
        if (i_ < n_ && (source_[i_] == 'e' || source_[i_] == 'E')) {
            std::size_t j = i_ + 1;
            if (j < n_ && (source_[j] == '+' || source_[j] == '-')) ++j;
            if (j < n_ && isDigit(source_[j])) {
                isReal = true;
                i_ = j;
                skipDigits();
            }
        }
        std::string text = source_.substr(start, i_ - start);
        ScriptToken token{isReal ? ScriptToken::Kind::real : ScriptToken::Kind::integer, text};
        if (isReal) {
            std::from_chars(text.data(), text.data() + text.size(), token.real);
        } else {
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), token.integer);
            // Since the text holds only digits, the only failure is overflow:
            // "9223372036854775808" exceeds the largest 64-bit integer and is read again as the
            // real 9.223372036854775808e18.
            if (ec != std::errc()) {
                token.kind = ScriptToken::Kind::real;
                std::from_chars(text.data(), text.data() + text.size(), token.real);
            }
        }
        push(std::move(token));
        return true;
    }
    void skipDigits() {
        while (i_ < n_ && isDigit(source_[i_])) ++i_;
    }

    // Letters, digits, underscores and characters outside ASCII that carry
    // no meaning of their own.
    bool readWord() {
        if (!startsWord(i_)) return false;
        std::size_t start = i_;
        // ASCII word bytes are taken one at a time; a lead byte outside ASCII that is not a
        // special symbol is taken with all its continuation bytes (10xxxxxx), so "café" is one
        // word.
        while (i_ < n_) {
            if (isWordByte(byte(i_))) {
                ++i_;
            } else if (startsWord(i_)) {
                ++i_;
                while (i_ < n_ && (byte(i_) & 0xC0) == 0x80) ++i_;
            } else {
                break;
            }
        }
        // isn't, doesn't: the apostrophe belongs to the word.
        if (i_ + 1 < n_ && source_[i_] == '\'' && source_[i_ + 1] == 't' && (i_ + 2 >= n_ || !isWordByte(byte(i_ + 2))))
            i_ += 2;
        ScriptToken token{ScriptToken::Kind::word, source_.substr(start, i_ - start)};
        // lower holds the lower-cased spelling the parser compares against; text keeps the
        // spelling as written.
        token.lower = lowercased(token.text);
        push(std::move(token));
        return true;
    }
    bool startsWord(std::size_t at) const {
        // A byte of 0x80 or above starts a word unless it begins one of the special symbols, which
        // have meaning of their own.
        return isWordByte(byte(at)) || (byte(at) >= 0x80 && specialAt(source_, at) == 0);
    }

    // Operators and punctuation; <= >= <> and ÷ read as ≤ ≥ ≠ and /.
    bool readSymbol() {
        // Two-character and multi-byte spellings come before their one-character beginnings, so
        // "<=" is not read as "<" and then "=".
        static const char* const symbols[] = {"≠", "≤", "≥", "<=", ">=", "<>", "(", ")", "{", "}", ",", ":", "&",
                                              "+", "-", "*", "/", "^", "=", "<", ">", "÷"};
        for (const char* symbol : symbols) {
            if (!at(symbol)) continue;
            std::string text = symbol;
            // The alternative spellings are normalised so the parser only ever compares against
            // "≤", "≥", "≠" and "/".
            if (text == "<=") text = "≤";
            if (text == ">=") text = "≥";
            if (text == "<>") text = "≠";
            if (text == "÷") text = "/";
            push({ScriptToken::Kind::symbol, text});
            i_ += std::strlen(symbol);
            return true;
        }
        return false;
    }
};

} // namespace

// Each call builds a fresh Lexer, so no state carries over from one source to the next.
std::vector<ScriptToken> tokenizeScript(const std::string& source) { return Lexer(source).tokens(); }

} // namespace navorel
