/*
 * Finds the bytes of AppleScript source that must stay untouched, then uses that byte mask to
 * splice placeholders and tidy lines without entering literals. verbatimBytes walks the script
 * once, skips line comments and marks each literal or block comment through the end-finding
 * helpers. replacingPlaceholders and cleanedScriptLines read the mask by byte index, so a mask
 * must come from the same text it is applied to. Line trimming decodes UTF-8 with ICU, so Unicode
 * space separators count as spaces.
 */
#include "ScriptTextSplicing.h"

#include "StringExtensions/StringExtensions.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace navorel {

namespace {

bool startsAt(std::string_view text, std::size_t at, std::string_view prefix) {
    // Callers pass `at` no greater than the text size, since substr throws beyond it.
    return text.substr(at).starts_with(prefix);
}

// Marks [from, to) and answers `to`.
std::size_t mark(std::vector<bool>& mask, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) mask[i] = true;
    return to;
}

// The end of a quoted text that opens at `at`: after its closing quote, or
// the end of the script when it has none.
std::size_t endOfQuotedText(std::string_view script, std::size_t at, std::string_view open, std::string_view close) {
    // A backslash skips the byte after it, so an escaped closing quote does not end the text.
    std::size_t i = at + open.size();
    while (i < script.size()) {
        if (script[i] == '\\' && i + 1 < script.size()) {
            i += 2;
        } else if (startsAt(script, i, close)) {
            return i + close.size();
        } else {
            ++i;
        }
    }
    return script.size();
}

std::size_t endOfBlockComment(std::string_view script, std::size_t at) {
    // Comments nest: "(* a (* b *) c *)" closes only at the last "*)", when the depth is back at
    // 0. Only the comment markers count, and `at` must point at a "(*".
    int depth = 0;
    std::size_t i = at;
    while (i < script.size()) {
        if (startsAt(script, i, "(*")) {
            ++depth;
            i += 2;
        } else if (startsAt(script, i, "*)")) {
            i += 2;
            if (--depth == 0) return i;
        } else {
            ++i;
        }
    }
    return script.size();
}

std::size_t endOfDelimited(std::string_view script, std::size_t at, std::string_view open, std::string_view close) {
    // No escapes and no nesting: the first closing mark after the opening one ends the span.
    const std::size_t found = script.find(close, at + open.size());
    return found == std::string_view::npos ? script.size() : found + close.size();
}

// Spaces and tabs, not line breaks.
bool isLineSpace(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

std::string_view withoutLeadingSpaces(std::string_view line) {
    const auto size = static_cast<int32_t>(line.size());
    int32_t at = 0;
    while (at < size) {
        int32_t next = at;
        UChar32 c;
        U8_NEXT(line.data(), next, size, c);
        // A malformed UTF-8 sequence (c < 0) stops the trimming, so invalid bytes stay in the
        // line.
        if (c < 0 || !isLineSpace(c)) break;
        at = next;
    }
    return line.substr(static_cast<std::size_t>(at));
}

std::string_view withoutTrailingSpaces(std::string_view line) {
    int32_t at = static_cast<int32_t>(line.size());
    while (at > 0) {
        int32_t previous = at;
        UChar32 c;
        U8_PREV(line.data(), 0, previous, c);
        if (c < 0 || !isLineSpace(c)) break;
        at = previous;
    }
    return line.substr(0, static_cast<std::size_t>(at));
}

} // namespace

std::vector<bool> verbatimBytes(std::string_view script) {
    std::vector<bool> mask(script.size(), false);
    std::size_t i = 0;
    while (i < script.size()) {
        // A line comment is skipped but not marked, up to but not including its newline, so quotes
        // or bars inside it open nothing.
        if (startsAt(script, i, "--") || script[i] == '#') {
            const std::size_t end = script.find('\n', i);
            i = end == std::string_view::npos ? script.size() : end;
        } else if (startsAt(script, i, "(*")) {
            i = mark(mask, i, endOfBlockComment(script, i));
        } else if (script[i] == '"') {
            i = mark(mask, i, endOfQuotedText(script, i, "\"", "\""));
        } else if (startsAt(script, i, "“")) {
            i = mark(mask, i, endOfQuotedText(script, i, "“", "”"));
        } else if (script[i] == '|') {
            i = mark(mask, i, endOfDelimited(script, i, "|", "|"));
        } else if (startsAt(script, i, "«")) {
            i = mark(mask, i, endOfDelimited(script, i, "«", "»"));
        } else {
            ++i;
        }
    }
    return mask;
}

std::string replacingPlaceholders(std::string_view text, std::span<const TextReplacement> table,
                                  const std::vector<bool>* verbatim) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        // Only the byte where a placeholder would start is checked against the mask. Placeholders
        // must be non-empty, or the position never advances.
        if (!verbatim || !(*verbatim)[i]) {
            for (const auto& entry : table) {
                if (startsAt(text, i, entry.placeholder)) {
                    result += entry.replacement;
                    i += entry.placeholder.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) result += text[i++];
    }
    return result;
}

std::string cleanedScriptLines(std::string_view script, std::vector<std::size_t>* origins) {
    const std::vector<bool> verbatim = verbatimBytes(script);
    std::string result;
    bool first = true;
    std::size_t start = 0;
    std::size_t lineNumber = 0;
    // The test uses <= so the text after the last newline is a line too, even when it is empty; it
    // is then dropped as blank.
    while (start <= script.size()) {
        ++lineNumber;
        std::size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        // A newline is marked when a literal or block comment spans it, which is how a line knows
        // that it starts or ends inside one.
        const bool startsInside = start > 0 && verbatim[start - 1];
        const bool endsInside = end < script.size() && verbatim[end];
        std::string_view line = script.substr(start, end - start);
        if (!startsInside) line = withoutLeadingSpaces(line);
        if (!endsInside) line = withoutTrailingSpaces(line);
        // Only lines starting with "--" are dropped as comments, not those starting with '#'. E.g.
        // the lines "  set x to 1", "", "-- note", "return x" give "set x to 1" and "return x",
        // with origins 1 and 4.
        const bool dropped = !startsInside && (line.starts_with("--") || (!endsInside && isBlank(line)));
        if (!dropped) {
            if (!first) result += '\n';
            result += line;
            first = false;
            if (origins) origins->push_back(lineNumber);
        }
        start = end + 1;
    }
    return result;
}

} // namespace navorel
