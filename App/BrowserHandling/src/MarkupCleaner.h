#pragma once

#include "CustomMarkupAllowlist.h"

#include <gumbo.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navorel {

// A cleaned selection: only allowed elements with their allowed attributes,
// and text with HTML white space collapsed. Nodes live in one array and refer
// to their children by index, so no part of it is ever walked recursively to
// be freed.
struct MarkupTree {
    struct Node {
        bool isText = false;
        std::string name; // lower case; "#text" for text
        std::string text; // text nodes only
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<std::size_t> children;

        // The attribute's value; the empty text when it is absent.
        std::string attribute(std::string_view attributeName) const;
    };

    // nodes[0] is the root, which stands for the fragment as a whole. A
    // deque grows without moving what it holds: a vector of a large page's
    // nodes would hold them twice over each time it grows.
    std::deque<Node> nodes;

    const Node& root() const { return nodes.front(); }
    const Node& node(std::size_t index) const { return nodes[index]; }
};

// The depth at which cleaning stops nesting: elements deeper than this give up
// their place to their children, as elements off the allow-list do.
inline constexpr std::size_t maximumCleanedNesting = 512;

// Copies the allowed part of a parsed fragment. Elements off the list are
// replaced by their children; scripts, styles and comments vanish with
// everything inside them.
MarkupTree cleanedMarkup(const GumboNode& root, const MarkupAllowlist& allowlist,
                         std::size_t maximumDepth = maximumCleanedNesting);

} // namespace navorel
