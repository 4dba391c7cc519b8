/*
 * Copies a Gumbo parse tree into a flat MarkupTree that keeps only allowlisted elements and
 * attributes, plus text with collapsed white space. Nodes live in one vector and name their
 * children by index, with node 0 as the root. The walk uses an explicit stack of pending nodes,
 * each carrying the index and depth of the kept node it attaches to, so deep documents need no
 * recursion.
 */
#include "MarkupCleaner.h"

#include "HTMLFragment.h"
#include "SelectionTextHelpers.h"

namespace navorel {

// Returns the first matching attribute's value, or an empty string when none matches, so a missing
// attribute and an empty one look the same.
std::string MarkupTree::Node::attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) return value;
    }
    return {};
}

namespace {

bool dropsWithContent(std::string_view name) { return name == "script" || name == "style"; }

struct Pending {
    const GumboNode* node;
    std::size_t parent; // index of the cleaned node that receives it
    std::size_t depth;  // depth of that cleaned node
};

void pushChildren(std::vector<Pending>& pending, const GumboVector& children, std::size_t parent, std::size_t depth) {
    // Last child first, so that children come off the stack in document order.
    for (auto i = children.length; i > 0; --i) {
        pending.push_back({static_cast<const GumboNode*>(children.data[i - 1]), parent, depth});
    }
}

} // namespace

MarkupTree cleanedMarkup(const GumboNode& root, const MarkupAllowlist& allowlist, std::size_t maximumDepth) {
    MarkupTree tree;
    tree.nodes.push_back({false, "#root", {}, {}, {}});

    std::vector<Pending> pending;
    pushChildren(pending, root.v.element.children, 0, 0);
    while (!pending.empty()) {
        auto [node, parent, depth] = pending.back();
        pending.pop_back();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
            MarkupTree::Node text;
            text.isText = true;
            text.name = "#text";
            text.text = selection_text::collapsedHTMLWhiteSpace(node->v.text.text ? node->v.text.text : "");
            // The parent is reached by index because pushing into tree.nodes can move its
            // elements.
            tree.nodes[parent].children.push_back(tree.nodes.size());
            tree.nodes.push_back(std::move(text));
            break;
        }
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            auto name = elementName(*node);
            if (dropsWithContent(name)) break;
            // A disallowed tag, or one too deep, is unwrapped: its children go to the same parent
            // at the same depth, so their text stays. With maximumDepth 2, a third nested element
            // is unwrapped into the second.
            if (!allowlist.isSafeTag(name) || depth >= maximumDepth) {
                pushChildren(pending, node->v.element.children, parent, depth);
                break;
            }
            MarkupTree::Node element;
            element.name = name;
            const auto& attributes = node->v.element.attributes;
            for (unsigned i = 0; i < attributes.length; ++i) {
                const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
                if (allowlist.isSafeAttribute(name, attribute->name, attribute->value)) {
                    element.attributes.emplace_back(attribute->name, attribute->value);
                }
            }
            auto index = tree.nodes.size();
            tree.nodes[parent].children.push_back(index);
            tree.nodes.push_back(std::move(element));
            pushChildren(pending, node->v.element.children, index, depth + 1);
            break;
        }
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
    return tree;
}

} // namespace navorel
