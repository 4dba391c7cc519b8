/*
 * Turns RTF into the text a reader would show by walking the bytes once: braces push and pop a
 * stack of skip flags, one per group, control words become line feeds, tabs or UTF-16 units, and
 * destinations mark the current group as skipped. The text is gathered as UTF-16 in an ICU string
 * and returned as UTF-8.
 */
#include "support/RTFPlainText.h"

#include <unicode/unistr.h>

#include <cctype>
#include <cstdint>
#include <vector>

namespace navorel::testing_support {

std::string rtfPlainText(std::string_view rtf) {
    icu::UnicodeString text;
    // One flag per open group, and a new group inherits its parent's flag; the bottom entry is
    // never popped, so back() stays valid even when a '}' has no matching '{'.
    std::vector<bool> skipping{false};
    int fallbackToSkip = 0;
    auto emit = [&](char16_t unit) {
        if (!skipping.back()) text.append(unit);
    };

    for (std::size_t i = 0; i < rtf.size();) {
        char c = rtf[i];
        if (c == '{') {
            skipping.push_back(skipping.back());
            ++i;
        } else if (c == '}') {
            if (skipping.size() > 1) skipping.pop_back();
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c != '\\') {
            if (fallbackToSkip > 0) {
                --fallbackToSkip;
            } else {
                // The byte goes through unsigned char, so a byte above 127 becomes a Latin-1 unit
                // and not a negative value.
                emit(static_cast<unsigned char>(c));
            }
            ++i;
        } else if (i + 1 < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            auto start = ++i;
            while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
            std::string word(rtf.substr(start, i - start));
            auto numberStart = i;
            if (i < rtf.size() && rtf[i] == '-') ++i;
            while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i]))) ++i;
            std::string number(rtf.substr(numberStart, i - numberStart));
            // A single space after a control word only ends it and is not part of the text.
            if (i < rtf.size() && rtf[i] == ' ') ++i;

            if (word == "u") {
                emit(static_cast<char16_t>(static_cast<int16_t>(std::stoi(number))));
                fallbackToSkip = 1;
            } else if (word == "par" || word == "line") {
                emit(u'\n');
            } else if (word == "tab") {
                emit(u'\t');
            } else if (word == "fonttbl" || word == "colortbl" || word == "fldinst") {
                skipping.back() = true;
            }
        } else {
            // A control symbol: \* marks an ignorable destination and skips its group, an escaped
            // backslash or brace is text, and any other symbol is dropped with i moving past both
            // bytes; at the end of input '\0' stands in and the loop ends.
            char escaped = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
            if (escaped == '*') {
                skipping.back() = true;
            } else if (escaped == '\\' || escaped == '{' || escaped == '}') {
                emit(static_cast<unsigned char>(escaped));
            }
            i += 2;
        }
    }
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace navorel::testing_support
