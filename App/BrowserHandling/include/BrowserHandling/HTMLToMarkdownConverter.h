#pragma once

#include "BrowserHandling/HTMLToMarkdownError.h"

#include <expected>
#include <string>

namespace navorel {

// Turns the HTML of a page selection into Markdown. The HTML is parsed as a
// body fragment, cleaned against an allow-list (scripts, styles, comments and
// unsafe addresses go; the text of unknown elements stays) and written out
// with one rule per element. A value made for one selection and used once.
struct HTMLToMarkdownConverter {
    std::string html;
    // The break used inside the output and the separator at which the output
    // is tidied line by line.
    std::string lineSeparator = "\n";
    // The break after blocks, and what runs of three or more line feeds become.
    std::string paragraphBreak = "\n\n";

    std::expected<std::string, HTMLToMarkdownError> convert() const;
};

} // namespace navorel
