#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Which bytes of a script text the compiler takes as they stand: texts in
// straight or curly quotes, |barred| names, «chevrons» and (* block
// comments *). Line comments are not among them, but a quote inside one
// opens nothing. Values and the user's own texts sit in such places, so the
// runner's clean-up and placeholders must leave them alone.
std::vector<bool> verbatimBytes(std::string_view script);

struct TextReplacement {
    std::string_view placeholder;
    std::string_view replacement;
};

// Replaces every occurrence of the placeholders in one pass: a replacement
// is never searched again, so a value that happens to hold a placeholder
// stays as it is. At each position the first matching entry wins. With
// `verbatim`, occurrences inside verbatim bytes are left alone.
std::string replacingPlaceholders(std::string_view text, std::span<const TextReplacement> table,
                                  const std::vector<bool>* verbatim = nullptr);

// No indentation, no whole-line comments, no blank lines, for the script's
// own lines; a line that starts or ends inside verbatim bytes keeps that
// side as it is, and a line that starts inside them is never dropped. A
// trailing comment after code stays. With `origins`, appends for each line
// of the result the number (from 1) of the line it came from.
std::string cleanedScriptLines(std::string_view script, std::vector<std::size_t>* origins = nullptr);

} // namespace navorel
