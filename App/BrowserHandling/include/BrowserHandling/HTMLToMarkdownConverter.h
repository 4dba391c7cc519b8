#pragma once

#include "BrowserHandling/HTMLToMarkdownError.h"

#include <cstddef>
#include <expected>
#include <string>

namespace navorel {

// Turns the HTML of a page selection into Markdown. The HTML is parsed as a
// body fragment, cleaned against an allow-list (scripts, styles, comments and
// unsafe addresses go; the text of unknown elements stays) and written out
// with one rule per element, in time that grows linearly with the HTML. A
// value made for one selection and used once.
struct HTMLToMarkdownConverter {
    std::string html;
    // The break used inside the output and the separator at which the output
    // is tidied line by line.
    std::string lineSeparator = "\n";
    // The break after blocks, and what runs of three or more line feeds become.
    std::string paragraphBreak = "\n\n";
    // The largest Markdown, in bytes, that the conversion answers; past it,
    // outputTooLarge. Markdown as such is rarely larger than its HTML, but
    // table padding and quotation marks can multiply it (nested tables double
    // it per level).
    std::size_t maximumSize = 32 * 1024 * 1024;

    std::expected<std::string, HTMLToMarkdownError> convert() const;
};

} // namespace navorel
