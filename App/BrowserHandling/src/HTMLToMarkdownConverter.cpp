/*
 * Converts a selection's HTML to Markdown in stages. The HTML is parsed as a body fragment,
 * cleaned down to the allowlist into a MarkupTree, walked by MarkdownRules into size-limited
 * MarkdownPieces, joined into one string and tidied line by line. MarkdownRules dispatches on each
 * element's name to a rule that writes a prefix, converts the element's children through
 * convertNode and writes a suffix. Ancestors tracks the names above the current node so that rules
 * can change with context. Tables are written with placeholders, which are padded once every
 * column's width is known.
 */
#include "BrowserHandling/HTMLToMarkdownConverter.h"

#include "CustomMarkupAllowlist.h"
#include "HTMLFragment.h"
#include "MarkdownPieces.h"
#include "MarkupCleaner.h"
#include "SelectionTextHelpers.h"
#include "StringExtensions/StringExtensions.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace navorel {

namespace {

using Node = MarkupTree::Node;
using NameList = std::initializer_list<std::string_view>;

bool isOneOf(std::string_view name, NameList names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Only element nodes count as lists.
bool isList(const Node& node) { return !node.isText && isOneOf(node.name, {"ol", "ul"}); }

// The names of the elements around the node being converted, outermost first.
class Ancestors {
public:
    explicit Ancestors(std::string_view first) { push(first); }

    // A Scope pops its name when destroyed, so the name leaves the list on every way out of a
    // rule, early returns included.
    class Scope {
    public:
        explicit Scope(Ancestors& ancestors) : ancestors_(ancestors) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { ancestors_.pop(); }

    private:
        Ancestors& ancestors_;
    };

    // The name stays in the list until the returned scope ends.
    [[nodiscard]] Scope appending(std::string_view name) {
        push(name);
        return Scope(*this);
    }

    // Counted rather than searched: the list is as deep as the markup.
    bool contains(std::string_view name) const {
        // A name counts as present while any open entry carries it. Counts drop back to zero
        // rather than being erased.
        auto found = counts_.find(name);
        return found != counts_.end() && found->second > 0;
    }

    // The entry before the last one.
    std::string_view enclosing() const { return names_.size() < 2 ? std::string_view() : names_[names_.size() - 2]; }

private:
    void push(std::string_view name) {
        names_.push_back(name);
        ++counts_[name];
    }
    void pop() {
        --counts_[names_.back()];
        names_.pop_back();
    }

    std::vector<std::string_view> names_;
    std::unordered_map<std::string_view, std::size_t> counts_;
};

// Each rule appends its node's Markdown to the pieces; a rule that reworks its
// content does so on the pieces that content became. Prefixes are counts of
// tabs, written only where text is.
class MarkdownRules {
public:
    MarkdownRules(const MarkupTree& tree, MarkdownPieces& out, const std::string& lineSeparator,
                  const std::string& paragraphBreak)
        : tree_(tree), out_(out), ls_(lineSeparator), pb_(paragraphBreak) {}

    // Tabs are written only before text and at the start of headings and paragraphs. An element
    // with no rule of its own gets its children converted, so its tag disappears but its text
    // stays.
    void convertNode(const Node& node, Ancestors& ancestors, std::size_t tabs) {
        if (node.isText) {
            appendTabs(tabs);
            out_.append(node.text);
            return;
        }
        const auto& name = node.name;

        // The heading's level is its digit: "h3" gives "### " after a paragraph break.
        if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
            out_.append(pb_);
            appendTabs(tabs);
            out_.append(std::string(static_cast<std::size_t>(name[1] - '0'), '#') + " ");
            return wrapped(node, ancestors, {}, {pb_});
        }
        if (isOneOf(name, {"p", "div"})) {
            appendTabs(tabs);
            return wrapped(node, ancestors, {}, {pb_});
        }
        // Inside a link, a line break is written as a literal <br>; elsewhere it becomes two
        // spaces and a line separator.
        if (name == "br") return appendAll(ancestors.contains("a") ? NamedPieces{"<br>"} : NamedPieces{"  ", ls_});
        if (name == "dl") return wrapped(node, ancestors, {}, {pb_});
        if (name == "dt") return wrapped(node, ancestors, {"**"}, {":**"});
        if (name == "dd") return wrapped(node, ancestors, {}, {ls_});
        if (name == "summary") return wrapped(node, ancestors, {ls_, "**"}, {"**  ", ls_});
        if (isOneOf(name, {"cite", "dfn", "em", "i", "q"})) return wrapped(node, ancestors, {"_"}, {"_"});
        if (isOneOf(name, {"del", "s", "strike"})) return wrapped(node, ancestors, {"~~"}, {"~~"});
        if (isOneOf(name, {"b", "strong"})) return wrapped(node, ancestors, {"**"}, {"**"});
        if (name == "var") return wrapped(node, ancestors, {"***"}, {"***"});
        if (name == "code") {
            // Code inside pre becomes a fenced block followed by a paragraph break; anywhere else
            // it is inline code between backticks.
            if (ancestors.contains("pre")) return wrapped(node, ancestors, {"```", ls_}, {ls_, "```", pb_});
            return wrapped(node, ancestors, {"`"}, {"`"});
        }
        if (name == "hr") return appendAll({pb_, "---", pb_});
        if (isList(node)) {
            // After listRule returns, the list ends with a line separator of its own.
            listRule(node, ancestors, tabs);
            out_.append(ls_);
            return;
        }
        // An item gets one tab more than it was passed; listItemRule works out its indentation
        // from that.
        if (name == "li") return listItemRule(node, ancestors, tabs + 1);
        if (name == "table") return tableRule(node, ancestors);
        if (name == "img") {
            out_.append(imageMarkdown(node));
            // An image inside a link stays inline so that the link wraps it; anywhere else it is
            // followed by a paragraph break.
            if (!ancestors.contains("a")) out_.append(pb_);
            return;
        }
        if (name == "figcaption") return wrapped(node, ancestors, {ls_, "_"}, {"_", pb_});
        if (name == "a") return linkRule(node, ancestors);
        if (name == "abbr") return abbreviationRule(node, ancestors);
        if (name == "blockquote") return quotationRule(node, ancestors, tabs, false);
        if (name == "aside") return quotationRule(node, ancestors, tabs, true);
        convertChildren(node, ancestors, {}, tabs);
    }

    // When only is not empty, children whose names are not in it are skipped.
    void convertChildren(const Node& node, Ancestors& ancestors, NameList only, std::size_t tabs) {
        // The node's own name stays among the ancestors while its children are converted.
        auto scope = ancestors.appending(node.name);
        for (auto index : node.children) {
            // Past the limit the conversion fails anyway.
            if (out_.exceeded()) return;
            const auto& child = tree_.node(index);
            if (only.size() > 0 && !isOneOf(child.name, only)) continue;
            convertNode(child, ancestors, tabs);
        }
    }

private:
    using NamedPieces = std::initializer_list<std::string>;

    void appendAll(NamedPieces pieces) {
        for (const auto& piece : pieces) out_.append(piece);
    }

    void appendTabs(std::size_t tabs) {
        if (tabs > 0) out_.append(std::string(tabs, '\t'));
    }

    // The node's children under its own name, with no prefix.
    void content(const Node& node, Ancestors& ancestors) {
        auto scope = ancestors.appending(node.name);
        convertChildren(node, ancestors, {}, 0);
    }

    void wrapped(const Node& node, Ancestors& ancestors, NamedPieces before, NamedPieces after) {
        appendAll(before);
        content(node, ancestors);
        appendAll(after);
    }

    // The list's name is pushed here, so each item finds it through enclosing() when it chooses
    // between "1. " and "- ".
    void listRule(const Node& list, Ancestors& ancestors, std::size_t tabs) {
        auto scope = ancestors.appending(list.name);
        out_.append(ls_);
        convertChildren(list, ancestors, {"li"}, tabs);
    }

    // An item's prefix is a tab more than its list's, and a nested list's is a
    // tab more than its item's: two tabs per level. Items are indented by one
    // tab per level below the outermost, which the final pass turns into
    // Markdown's four-space nesting.
    void listItemRule(const Node& item, Ancestors& ancestors, std::size_t itemTabs) {
        auto scope = ancestors.appending("li");
        bool startsWithList = !item.children.empty() && isList(tree_.node(item.children.front()));

        if (!startsWithList) {
            // A top-level item has itemTabs 1 and gets no tab; an item of a list nested once has
            // itemTabs 3 and gets (3 - 1) / 2 = 1 tab before its marker.
            std::string indentation((itemTabs - 1) / 2, '\t');
            out_.append(indentation + (ancestors.enclosing() == "ol" ? "1. " : "- "));
        }
        // An item without a marker of its own does not open a level: its list
        // stands where the item would have.
        auto nestedTabs = startsWithList ? itemTabs - 1 : itemTabs + 1;
        bool hadList = false;
        for (auto index : item.children) {
            if (out_.exceeded()) return;
            const auto& child = tree_.node(index);
            if (isList(child)) {
                hadList = true;
                listRule(child, ancestors, nestedTabs);
            } else {
                // Content other than lists is converted with no tabs, so it continues on the
                // marker's line.
                auto itemScope = ancestors.appending("li");
                convertNode(child, ancestors, 0);
            }
        }
        // An item that held a nested list already ends with that list's line separator.
        if (!hadList) out_.append(ls_);
    }

    // characters is the cell's width as finishCell measured it; closing is the placeholder that
    // later receives the cell's padding and " |".
    struct CellSlot {
        std::size_t closing; // the piece after the cell: its padding and rule
        std::size_t column;
        std::size_t characters;
    };

    struct TableLayout {
        std::vector<CellSlot> cells;
        std::vector<std::size_t> separators;
        std::vector<std::size_t>& widths;
    };

    // A row is "|", then " <cell><padding> |" for each cell, then a break.
    void rowRule(const Node& row, Ancestors& ancestors, TableLayout& layout) {
        auto scope = ancestors.appending("tr");
        out_.append("|");
        std::size_t column = 0;
        for (auto index : row.children) {
            const auto& cell = tree_.node(index);
            // Anything in a row other than td or th, text included, is skipped. The column index
            // advances only for real cells.
            if (cell.isText || !isOneOf(cell.name, {"td", "th"})) continue;
            if (out_.exceeded()) return;
            auto cellScope = ancestors.appending(cell.name);
            out_.append(" ");
            auto begin = out_.end();
            for (auto child : cell.children) convertNode(tree_.node(child), ancestors, 0);
            auto characters = out_.finishCell(begin);
            // widths grows to the highest column index any row reaches, and new columns start at
            // zero.
            if (layout.widths.size() <= column) layout.widths.resize(column + 1, 0);
            layout.widths[column] = std::max(layout.widths[column], characters);
            // The placeholder is recorded now and filled only after the whole table has been read.
            layout.cells.push_back({out_.appendPlaceholder(), column, characters});
            ++column;
        }
        out_.append(ls_);
    }

    void tableRule(const Node& table, Ancestors& ancestors) {
        auto scope = ancestors.appending("table");
        TableLayout layout{{}, {}, out_.keptWidths()};
        out_.append(pb_);
        for (auto index : table.children) {
            const auto& child = tree_.node(index);
            if (child.isText || !isOneOf(child.name, {"thead", "tbody", "tfoot", "tr"})) continue;
            // Rows placed directly in the table and rows inside thead, tbody or tfoot are
            // converted in document order.
            if (child.name == "tr") {
                rowRule(child, ancestors, layout);
            } else {
                auto sectionScope = ancestors.appending(child.name);
                for (auto rowIndex : child.children) {
                    const auto& rowNode = tree_.node(rowIndex);
                    if (rowNode.isText || rowNode.name != "tr") continue;
                    rowRule(rowNode, ancestors, layout);
                }
            }
            // The head's rows are followed by the rule under it.
            if (child.name == "thead") {
                // Only a thead adds a separator row, placed after that section's rows.
                layout.separators.push_back(out_.appendPlaceholder());
                out_.append(ls_);
            }
        }
        out_.append(pb_);

        // Every cell is padded to its column's widest, known only now.
        for (const auto& cell : layout.cells) {
            auto width = layout.widths[cell.column];
            // The padding is the column's width minus the cell's own width, and min keeps the
            // subtraction from wrapping. With a width of 5 and a 2-character cell, three spaces
            // and then " |" are written.
            out_.fill(cell.closing, ' ', width - std::min(width, cell.characters), " |");
        }
        // Each separator is sized from the final widths, so it lines up with the padded rows.
        for (auto separator : layout.separators) out_.fillSeparator(separator, layout.widths);
    }

    std::string imageMarkdown(const Node& image) const {
        auto source = image.attribute("src");
        auto alternative = image.attribute("alt");
        auto title = image.attribute("title");
        // An image without a title becomes ![alt](src); one with a title becomes ![alt](src
        // "title").
        if (isBlank(title)) return "![" + alternative + "](" + source + ")";
        return "![" + alternative + "](" + source + " \"" + title + "\")";
    }

    void linkRule(const Node& link, Ancestors& ancestors) {
        auto scope = ancestors.appending("a");
        out_.append("[");
        auto begin = out_.end();
        convertChildren(link, ancestors, {}, 0);
        // Only the pieces written from begin onwards, which is the link's own text, are trimmed.
        out_.trimLinkText(begin);
        out_.append("](" + link.attribute("href") + ")");
    }

    void abbreviationRule(const Node& abbreviation, Ancestors& ancestors) {
        content(abbreviation, ancestors);
        auto title = abbreviation.attribute("title");
        if (!isBlank(title)) out_.append(" (" + title + ")");
    }

    void quotationRule(const Node& quotation, Ancestors& ancestors, std::size_t tabs, bool isAside) {
        auto scope = ancestors.appending(quotation.name);
        out_.append(ls_);
        // An aside gets a callout header line before its quoted content.
        if (isAside) appendAll({"> [! Aside]", ls_});
        out_.quotationStart();
        convertChildren(quotation, ancestors, {}, tabs);
        out_.quotationEnd();
        out_.append(pb_);
    }

    const MarkupTree& tree_;
    MarkdownPieces& out_;
    const std::string& ls_;
    const std::string& pb_;
};

// Built once on first use and shared by every conversion.
const MarkupAllowlist& bodyAllowlist() {
    static const MarkupAllowlist list = CustomMarkupAllowlist::make();
    return list;
}

std::vector<std::string_view> splitting(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    // An empty separator would match at every position, so the text is returned whole.
    if (separator.empty()) return {text};
    std::size_t start = 0;
    // Splitting "a\n\nb" on "\n" gives "a", "", "b". A trailing separator leaves an empty last
    // part, so the number of separators is preserved.
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::expected<std::string, HTMLToMarkdownError> HTMLToMarkdownConverter::convert() const {
    auto fragment = HTMLFragment::parse(html);
    if (!fragment) return std::unexpected(HTMLToMarkdownError::unprocessableHTML());
    auto tree = cleanedMarkup(fragment->root(), bodyAllowlist());
    // The parse tree is released as soon as the cleaned tree exists.
    fragment.reset();

    // Each stage's result is released as soon as the next is made: for a
    // large selection each is as large as its HTML.
    std::string joined;
    {
        MarkdownPieces pieces(maximumSize);
        MarkdownRules rules(tree, pieces, lineSeparator, paragraphBreak);
        Ancestors ancestors("root");
        for (auto index : tree.root().children) rules.convertNode(tree.node(index), ancestors, 0);
        // The cleaned tree is freed before the pieces are joined, since the pieces now hold
        // everything it produced.
        tree = {};
        // writeAll fails once the pieces have exceeded maximumSize; the rules stop converting as
        // soon as the limit is exceeded.
        if (!pieces.writeAll(joined)) return std::unexpected(HTMLToMarkdownError::outputTooLarge());
    }

    std::string tidied;
    tidied.reserve(joined.size());
    bool firstLine = true;
    for (auto line : splitting(joined, lineSeparator)) {
        if (!firstLine) tidied += lineSeparator;
        firstLine = false;
        // White space at the start of a line other than tabs is dropped. Then only the first
        // remaining tab becomes four spaces, so "\t\t- x" becomes four spaces followed by "\t- x".
        auto kept = selection_text::withoutLeadingNonTabWhiteSpace(line);
        if (!kept.empty() && kept.front() == '\t') kept.replace(0, 1, "    ");
        tidied += kept;
    }
    std::string().swap(joined);
    auto markdown = selection_text::replacingLineFeedRuns(tidied, 3, paragraphBreak);
    // The size limit is checked again on the final text, after tidying and joining line feeds.
    if (markdown.size() > maximumSize) return std::unexpected(HTMLToMarkdownError::outputTooLarge());
    return markdown;
}

} // namespace navorel
