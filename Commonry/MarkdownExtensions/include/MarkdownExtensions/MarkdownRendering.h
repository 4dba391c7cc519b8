#pragma once

#include "StringExtensions/UTF8Prefix.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

enum class MarkdownSyntax {
    commonMark,     // no syntax extensions
    gitHubFlavored, // tables, strikethrough, autolinks, task lists
};

// Bounds that keep a hostile or broken text from stalling the main thread or
// overflowing the layout engine's stack.
struct MarkdownRenderLimits {
    std::size_t maxInputBytes = 1024 * 1024;
    int maxNestingDepth = 32;
};

struct MarkdownRenderOptions {
    MarkdownSyntax syntax = MarkdownSyntax::gitHubFlavored;
    // Relative link addresses resolve against it; without it they stay relative.
    std::optional<std::string> baseURL;
    // Relative image paths resolve against it.
    std::optional<std::string> imageBaseURL;
    MarkdownRenderLimits limits;
};

enum class MarkdownRenderError { tooLarge, nestedTooDeeply };

// Markdown to the HTML subset that the text views understand. Raw HTML in the
// text is dropped, links with schemes that could run code lose their address,
// and images become links labelled with their alternative text, so showing
// the result never loads or runs anything.
std::expected<std::string, MarkdownRenderError> renderMarkdownToHTML(std::string_view markdown,
                                                                     const MarkdownRenderOptions& options = {});

// The start of `markdown` that fits in `maxBytes` and ends with a whole
// block: the last block that the cut splits (a list item, a paragraph of a
// quote, a list or quote as a whole) is left out, so that text added after
// a blank line starts a block of its own. When the first block is already
// cut, a paragraph keeps what fits of it (a cut paragraph still reads) and
// any other block leaves nothing. `markdown` itself when it fits.
std::string_view leadingBlocks(std::string_view markdown, std::size_t maxBytes,
                               MarkdownSyntax syntax = MarkdownSyntax::gitHubFlavored);

} // namespace navorel
