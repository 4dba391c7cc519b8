#include "ScriptInterpreter/ScriptLexer.h"

#include "ScriptInterpreter/ScriptError.h"
#include "ScriptInterpreter/ScriptValue.h"

#include <charconv>
#include <cstring>

namespace navorel {

namespace {

bool startsWith(const std::string& s, std::size_t i, const char* prefix) {
    return s.compare(i, std::strlen(prefix), prefix) == 0;
}

bool isWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Characters outside ASCII that carry meaning and so never belong to a word.
const char* const specialSymbols[] = {"¬", "«", "»", "≠", "≤", "≥", "“", "”", "’", "÷"};

std::size_t specialAt(const std::string& s, std::size_t i) {
    for (const char* symbol : specialSymbols)
        if (startsWith(s, i, symbol)) return std::strlen(symbol);
    return 0;
}

[[noreturn]] void syntaxError(int line, const std::string& what) {
    throw ScriptError(ScriptErrorNumber::syntax, "Syntax error on line " + std::to_string(line) + ": " + what + ".");
}

} // namespace

std::vector<ScriptToken> tokenizeScript(const std::string& source) {
    std::vector<ScriptToken> tokens;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = source.size();

    auto push = [&](ScriptToken token) {
        token.line = line;
        tokens.push_back(std::move(token));
    };
    auto pushNewline = [&] {
        if (!tokens.empty() && tokens.back().kind != ScriptToken::Kind::newline) push({ScriptToken::Kind::newline});
    };
    auto previousAllowsPossessive = [&] {
        if (tokens.empty()) return false;
        const auto& last = tokens.back();
        return last.kind == ScriptToken::Kind::word || last.kind == ScriptToken::Kind::barWord ||
               last.isSymbol(")") || last.isSymbol("}");
    };

    while (i < n) {
        unsigned char c = static_cast<unsigned char>(source[i]);
        if (c == '\n' || c == '\r') {
            pushNewline();
            ++line;
            if (c == '\r' && i + 1 < n && source[i + 1] == '\n') ++i;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (startsWith(source, i, "\xC2\xA0")) { // no-break space
            i += 2;
            continue;
        }
        if (startsWith(source, i, "¬")) {
            i += std::strlen("¬");
            while (i < n && (source[i] == ' ' || source[i] == '\t')) ++i;
            if (i < n && source[i] == '\r') ++i;
            if (i < n && source[i] == '\n') {
                ++i;
                ++line;
            }
            continue;
        }
        if (startsWith(source, i, "--") || c == '#') {
            while (i < n && source[i] != '\n' && source[i] != '\r') ++i;
            continue;
        }
        if (startsWith(source, i, "(*")) {
            int depth = 0;
            while (i < n) {
                if (startsWith(source, i, "(*")) {
                    ++depth;
                    i += 2;
                } else if (startsWith(source, i, "*)")) {
                    i += 2;
                    if (--depth == 0) break;
                } else {
                    if (source[i] == '\n') ++line;
                    ++i;
                }
            }
            if (depth != 0) syntaxError(line, "unterminated comment");
            continue;
        }
        if (c == '"' || startsWith(source, i, "“")) {
            bool curly = c != '"';
            i += curly ? std::strlen("“") : 1;
            std::string text;
            bool closed = false;
            while (i < n) {
                if (!curly && source[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                }
                if (curly && startsWith(source, i, "”")) {
                    i += std::strlen("”");
                    closed = true;
                    break;
                }
                if (source[i] == '\\' && i + 1 < n) {
                    char e = source[i + 1];
                    switch (e) {
                    case 'n': text += '\n'; break;
                    case 't': text += '\t'; break;
                    case 'r': text += '\r'; break;
                    case '"': text += '"'; break;
                    case '\\': text += '\\'; break;
                    default: syntaxError(line, "unknown escape \\" + std::string(1, e) + " in a text");
                    }
                    i += 2;
                    continue;
                }
                if (source[i] == '\n') ++line;
                text += source[i++];
            }
            if (!closed) syntaxError(line, "a text without its closing quote");
            ScriptToken token{ScriptToken::Kind::text};
            token.text = std::move(text);
            push(std::move(token));
            continue;
        }
        if (startsWith(source, i, "«")) {
            std::size_t close = source.find("»", i);
            if (close == std::string::npos) syntaxError(line, "a « without its »");
            ScriptToken token{ScriptToken::Kind::chevron};
            std::size_t start = i + std::strlen("«");
            token.text = source.substr(start, close - start);
            token.lower = lowercased(token.text);
            push(std::move(token));
            i = close + std::strlen("»");
            continue;
        }
        if (c == '|') {
            std::size_t close = source.find('|', i + 1);
            if (close == std::string::npos) syntaxError(line, "a | without its closing |");
            ScriptToken token{ScriptToken::Kind::barWord};
            token.text = source.substr(i + 1, close - i - 1);
            token.lower = lowercased(token.text);
            push(std::move(token));
            i = close + 1;
            continue;
        }
        if ((c == '\'' && startsWith(source, i + 1, "s")) || (startsWith(source, i, "’") && i + 3 < n && source[i + 3] == 's')) {
            std::size_t length = c == '\'' ? 2 : std::strlen("’") + 1;
            bool wordFollows = i + length < n && isWordByte(static_cast<unsigned char>(source[i + length]));
            if (previousAllowsPossessive() && !wordFollows) {
                push({ScriptToken::Kind::possessive, "'s"});
                i += length;
                continue;
            }
        }
        if (c >= '0' && c <= '9') {
            std::size_t start = i;
            while (i < n && source[i] >= '0' && source[i] <= '9') ++i;
            bool isReal = false;
            if (i + 1 < n && source[i] == '.' && source[i + 1] >= '0' && source[i + 1] <= '9') {
                isReal = true;
                ++i;
                while (i < n && source[i] >= '0' && source[i] <= '9') ++i;
            }
            if (i < n && (source[i] == 'e' || source[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < n && (source[j] == '+' || source[j] == '-')) ++j;
                if (j < n && source[j] >= '0' && source[j] <= '9') {
                    isReal = true;
                    i = j;
                    while (i < n && source[i] >= '0' && source[i] <= '9') ++i;
                }
            }
            std::string text = source.substr(start, i - start);
            ScriptToken token{isReal ? ScriptToken::Kind::real : ScriptToken::Kind::integer, text};
            if (isReal) {
                std::from_chars(text.data(), text.data() + text.size(), token.real);
            } else {
                auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), token.integer);
                if (ec != std::errc()) {
                    token.kind = ScriptToken::Kind::real;
                    std::from_chars(text.data(), text.data() + text.size(), token.real);
                }
            }
            push(std::move(token));
            continue;
        }
        if (isWordByte(c) || (c >= 0x80 && specialAt(source, i) == 0)) {
            std::size_t start = i;
            while (i < n) {
                unsigned char d = static_cast<unsigned char>(source[i]);
                if (isWordByte(d)) {
                    ++i;
                } else if (d >= 0x80 && specialAt(source, i) == 0) {
                    ++i;
                    while (i < n && (static_cast<unsigned char>(source[i]) & 0xC0) == 0x80) ++i;
                } else {
                    break;
                }
            }
            // isn't, doesn't: the apostrophe belongs to the word.
            if (i + 1 < n && source[i] == '\'' && source[i + 1] == 't' &&
                (i + 2 >= n || !isWordByte(static_cast<unsigned char>(source[i + 2]))))
                i += 2;
            ScriptToken token{ScriptToken::Kind::word, source.substr(start, i - start)};
            token.lower = lowercased(token.text);
            push(std::move(token));
            continue;
        }
        static const char* const symbols[] = {"≠", "≤", "≥", "<=", ">=", "<>", "(", ")", "{", "}", ",", ":", "&",
                                              "+", "-", "*", "/", "^", "=", "<", ">", "÷"};
        bool matched = false;
        for (const char* symbol : symbols) {
            if (startsWith(source, i, symbol)) {
                std::string text = symbol;
                if (text == "<=") text = "≤";
                if (text == ">=") text = "≥";
                if (text == "<>") text = "≠";
                if (text == "÷") text = "/";
                push({ScriptToken::Kind::symbol, text});
                i += std::strlen(symbol);
                matched = true;
                break;
            }
        }
        if (!matched) syntaxError(line, "unexpected character “" + source.substr(i, 1) + "”");
    }
    pushNewline();
    push({ScriptToken::Kind::end});
    return tokens;
}

} // namespace navorel
