#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace navorel {

// The deepest element nesting that a selection's markup keeps. Browsers stop
// nesting parsed markup at the same depth.
inline constexpr std::size_t maximumMarkupNesting = 512;

// The HTML with every start tag that would open an element deeper than
// `maximumDepth` removed, together with its end tag; the text inside stays.
// Raw-text elements (scripts, styles and the like) that are too deep go with
// their content, so that their code never turns into page text.
//
// The HTML parser slows down with the square of the nesting depth, so hostile
// markup is cut down before it gets there. Depth is counted from the tags as
// written, closing an element only at its own end tag while it is the
// innermost one. For markup as browsers serialise it that is the exact depth;
// sloppy markup (unclosed paragraphs and items) counts deeper than it parses,
// which only matters near the limit. The parser's own tree may still nest a
// little deeper (implied table rows, reopened formatting), so whatever walks
// it must not rely on this bound alone.
std::string limitingNesting(std::string_view html, std::size_t maximumDepth = maximumMarkupNesting);

} // namespace navorel
