#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// A rich-text document ready to be handed out as a file value.
struct RichTextFile {
    std::string data;
    std::string filename;
    std::string typeIdentifier;

    friend bool operator==(const RichTextFile&, const RichTextFile&) = default;
};

// The largest rich-text document, in bytes, made of a selection.
inline constexpr std::size_t maximumRichTextSize = 64 * 1024 * 1024;

// The HTML of a page selection as an RTF document: paragraphs, headings,
// lists, quotations, emphasis, code and links survive; scripts, styles and
// images do not. Answers nothing (after printing why on standard output) when
// the HTML is not valid UTF-8 or cannot be parsed, or when the document would
// be larger than `maximumSize`. Never throws.
std::optional<std::string> convertHTMLToRTF(std::string_view html, std::size_t maximumSize = maximumRichTextSize);

// The selection's RTF document as the file behind the rich-text selection, or
// nothing when the conversion fails.
std::optional<RichTextFile> makeSelectionRichTextFile(std::string_view html,
                                                      std::size_t maximumSize = maximumRichTextSize);

} // namespace navorel
