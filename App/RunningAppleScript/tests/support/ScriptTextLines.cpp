/*
 * Text helpers for checking composed AppleScript in tests. codeLines() trims a script and drops
 * blank and comment lines, and the handler lookups work on that result. The other helpers find
 * __UPPER__ placeholders, read the AppleScript string literal after a prefix, and double
 * backslashes.
 */
#include "support/ScriptTextLines.h"

#include <stdexcept>

namespace navorel::testing {

namespace {

std::string_view trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Digits and lowercase letters end a run, so "__A1__" yields no placeholder.
bool isPlaceholderCharacter(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }

}  // namespace

std::vector<std::string> codeLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= also visits the segment after a final newline. That segment is empty and gets
    // skipped.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const auto line = trimmed(text.substr(start, end - start));
        if (!line.empty() && !line.starts_with("--")) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> handlerHeads(std::string_view text) {
    std::vector<std::string> heads;
    for (auto& line : codeLines(text)) {
        // "on error" opens the error branch of a try block, not a handler.
        if (line.starts_with("on ") && line.find('(') != std::string::npos && !line.starts_with("on error")) {
            heads.push_back(line);
        }
    }
    return heads;
}

// Only the first handler whose head matches is used. Its body ends at the first line that equals
// the closing exactly, and without such a line the result is empty.
std::vector<std::string> handlerBody(std::string_view text, std::string_view name,
                                     std::string_view closing) {
    const auto lines = codeLines(text);
    const std::string head = "on " + std::string(name) + "(";
    const std::string end = closing.empty() ? "end" : "end " + std::string(closing);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(head)) continue;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            // Head and closing line are excluded. For lines "on f(x)", "a", "end f", the body is
            // {"a"}.
            if (lines[j] == end) return {lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(j)};
        }
        return {};
    }
    return {};
}

// The closing defaults to "end " plus the handler name.
std::vector<std::string> handlerBody(std::string_view text, std::string_view name) {
    return handlerBody(text, name, name);
}

std::set<std::string> placeholdersIn(std::string_view text) {
    std::set<std::string> found;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isPlaceholderCharacter(text[i])) {
            ++i;
            continue;
        }
        auto j = i;
        while (j < text.size() && isPlaceholderCharacter(text[j])) ++j;
        const auto run = text.substr(i, j - i);
        // The run must be longer than four characters, so "____" is rejected while "__A__" is
        // kept. A run such as "X__FOO__" does not match because it starts with X.
        if (run.size() > 4 && run.starts_with("__") && run.ends_with("__")) found.emplace(run);
        i = j;
    }
    return found;
}

// Uses the first occurrence of prefix and the first quote after it. \n, \t and \r become control
// characters, and any other escaped character is kept as itself.
std::string appleScriptStringAfter(std::string_view line, std::string_view prefix) {
    const auto at = line.find(prefix);
    if (at == std::string_view::npos) throw std::invalid_argument("prefix not in line");
    auto i = line.find('"', at + prefix.size());
    if (i == std::string_view::npos) throw std::invalid_argument("no string literal after prefix");
    std::string value;
    for (++i; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') return value;
        if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            value += c;
        }
    }
    // Missing prefix, missing opening quote and missing closing quote each throw invalid_argument.
    throw std::invalid_argument("unterminated string literal");
}

// For example, a\b becomes a\\b.
std::string withDoubledBackslashes(std::string_view text) {
    std::string doubled;
    for (const char c : text) {
        doubled += c;
        if (c == '\\') doubled += c;
    }
    return doubled;
}

}  // namespace navorel::testing
