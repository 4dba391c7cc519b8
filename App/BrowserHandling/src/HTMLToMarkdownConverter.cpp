#include "BrowserHandling/HTMLToMarkdownConverter.h"

#include "CustomMarkupAllowlist.h"
#include "HTMLFragment.h"
#include "MarkupCleaner.h"
#include "SelectionTextHelpers.h"
#include "StringExtensions/StringExtensions.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace navorel {

namespace {

using Node = MarkupTree::Node;
using Pieces = std::vector<std::string>;
using Result = std::expected<Pieces, HTMLToMarkdownError>;
using NameList = std::initializer_list<std::string_view>;

bool isOneOf(std::string_view name, NameList names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isList(const Node& node) { return !node.isText && isOneOf(node.name, {"ol", "ul"}); }

void append(Pieces& to, Pieces&& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

Pieces concatenated(std::initializer_list<std::string> before, Pieces&& middle, std::initializer_list<std::string> after) {
    Pieces result(before);
    append(result, std::move(middle));
    result.insert(result.end(), after);
    return result;
}

// The names of the elements around the node being converted, outermost first.
class Ancestors {
public:
    explicit Ancestors(std::string_view first) { names_.push_back(first); }

    class Scope {
    public:
        explicit Scope(Ancestors& ancestors) : ancestors_(ancestors) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { ancestors_.names_.pop_back(); }

    private:
        Ancestors& ancestors_;
    };

    // The name stays in the list until the returned scope ends.
    [[nodiscard]] Scope appending(std::string_view name) {
        names_.push_back(name);
        return Scope(*this);
    }

    bool contains(std::string_view name) const { return std::ranges::find(names_, name) != names_.end(); }

    // The entry before the last one.
    std::string_view enclosing() const { return names_.size() < 2 ? std::string_view() : names_[names_.size() - 2]; }

private:
    std::vector<std::string_view> names_;
};

class MarkdownRules {
public:
    MarkdownRules(const MarkupTree& tree, const std::string& lineSeparator, const std::string& paragraphBreak)
        : tree_(tree), ls_(lineSeparator), pb_(paragraphBreak) {}

    Result convertNode(const Node& node, Ancestors& ancestors, const std::string& prefix) const {
        if (node.isText) return Pieces{prefix, node.text};
        const auto& name = node.name;

        if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
            return wrapped(node, ancestors, {pb_, prefix, std::string(static_cast<std::size_t>(name[1] - '0'), '#') + " "},
                           {pb_});
        }
        if (isOneOf(name, {"p", "div"})) return wrapped(node, ancestors, {prefix}, {pb_});
        if (name == "br") return ancestors.contains("a") ? Pieces{"<br>"} : Pieces{"  ", ls_};
        if (name == "dl") return wrapped(node, ancestors, {}, {pb_});
        if (name == "dt") return wrapped(node, ancestors, {"**"}, {":**"});
        if (name == "dd") return wrapped(node, ancestors, {}, {ls_});
        if (name == "summary") return wrapped(node, ancestors, {ls_, "**"}, {"**  ", ls_});
        if (isOneOf(name, {"cite", "dfn", "em", "i", "q"})) return wrapped(node, ancestors, {"_"}, {"_"});
        if (isOneOf(name, {"del", "s", "strike"})) return wrapped(node, ancestors, {"~~"}, {"~~"});
        if (isOneOf(name, {"b", "strong"})) return wrapped(node, ancestors, {"**"}, {"**"});
        if (name == "var") return wrapped(node, ancestors, {"***"}, {"***"});
        if (name == "code") {
            if (ancestors.contains("pre")) return wrapped(node, ancestors, {"```", ls_}, {ls_, "```", pb_});
            return wrapped(node, ancestors, {"`"}, {"`"});
        }
        if (name == "hr") return Pieces{pb_, "---", pb_};
        if (isList(node)) {
            auto list = listRule(node, ancestors, prefix);
            if (list) list->push_back(ls_);
            return list;
        }
        if (name == "li") return listItemRule(node, ancestors, "\t" + prefix);
        if (name == "table") return tableRule(node, ancestors);
        if (name == "img") {
            auto image = imageRule(node);
            if (!ancestors.contains("a")) image.push_back(pb_);
            return image;
        }
        if (name == "figcaption") return wrapped(node, ancestors, {ls_, "_"}, {"_", pb_});
        if (name == "a") return linkRule(node, ancestors);
        if (name == "abbr") return abbreviationRule(node, ancestors);
        if (name == "blockquote") return quotationRule(node, ancestors, prefix, false);
        if (name == "aside") return quotationRule(node, ancestors, prefix, true);
        return convertChildren(node, ancestors, {}, prefix);
    }

    Result convertChildren(const Node& node, Ancestors& ancestors, NameList only, const std::string& prefix) const {
        auto scope = ancestors.appending(node.name);
        Pieces result;
        for (auto index : node.children) {
            const auto& child = tree_.node(index);
            if (only.size() > 0 && !isOneOf(child.name, only)) continue;
            auto pieces = convertNode(child, ancestors, prefix);
            if (!pieces) return pieces;
            append(result, std::move(*pieces));
        }
        auto first = std::ranges::find_if(result, [](const std::string& piece) { return !piece.empty(); });
        result.erase(result.begin(), first);
        while (!result.empty() && result.back().empty()) result.pop_back();
        return result;
    }

private:
    // The node's children under its own name, with the empty prefix.
    Result content(const Node& node, Ancestors& ancestors) const {
        auto scope = ancestors.appending(node.name);
        return convertChildren(node, ancestors, {}, "");
    }

    Result wrapped(const Node& node, Ancestors& ancestors, std::initializer_list<std::string> before,
                   std::initializer_list<std::string> after) const {
        auto inner = content(node, ancestors);
        if (!inner) return inner;
        return concatenated(before, std::move(*inner), after);
    }

    Result listRule(const Node& list, Ancestors& ancestors, const std::string& prefix) const {
        auto scope = ancestors.appending(list.name);
        auto items = convertChildren(list, ancestors, {"li"}, prefix);
        if (!items) return items;
        return concatenated({ls_}, std::move(*items), {});
    }

    // An item's prefix is a tab more than its list's, and a nested list's is a
    // tab more than its item's: two tabs per level. Items are indented by one
    // tab per level below the outermost, which the final pass turns into
    // Markdown's four-space nesting.
    Result listItemRule(const Node& item, Ancestors& ancestors, const std::string& itemPrefix) const {
        auto scope = ancestors.appending("li");
        bool startsWithList = !item.children.empty() && isList(tree_.node(item.children.front()));

        Pieces result;
        if (!startsWithList) {
            std::string indentation((itemPrefix.size() - 1) / 2, '\t');
            result.push_back(indentation + (ancestors.enclosing() == "ol" ? "1. " : "- "));
        }
        // An item without a marker of its own does not open a level: its list
        // stands where the item would have.
        auto nestedPrefix = startsWithList ? itemPrefix.substr(1) : "\t" + itemPrefix;
        bool hadList = false;
        for (auto index : item.children) {
            const auto& child = tree_.node(index);
            Result pieces;
            if (isList(child)) {
                hadList = true;
                pieces = listRule(child, ancestors, nestedPrefix);
            } else {
                auto itemScope = ancestors.appending("li");
                pieces = convertNode(child, ancestors, "");
            }
            if (!pieces) return pieces;
            append(result, std::move(*pieces));
        }
        if (!hadList) result.push_back(ls_);
        return result;
    }

    std::expected<std::string, HTMLToMarkdownError> cellText(const Node& cell, Ancestors& ancestors) const {
        if (cell.isText || !isOneOf(cell.name, {"td", "th"})) {
            return std::unexpected(HTMLToMarkdownError::unexpectedNode(cell.name));
        }
        auto scope = ancestors.appending(cell.name);
        std::string joined;
        for (auto index : cell.children) {
            auto pieces = convertNode(tree_.node(index), ancestors, "");
            if (!pieces) return std::unexpected(pieces.error());
            for (const auto& piece : *pieces) joined += piece;
        }
        return trimmingWhitespacesAndNewlines(selection_text::replacingLineFeedRuns(joined, 1, " "));
    }

    using RowCells = std::vector<std::string>;

    std::expected<RowCells, HTMLToMarkdownError> rowCells(const Node& row, Ancestors& ancestors) const {
        if (row.isText || row.name != "tr") return std::unexpected(HTMLToMarkdownError::unexpectedNode(row.name));
        auto scope = ancestors.appending("tr");
        RowCells cells;
        for (auto index : row.children) {
            const auto& cell = tree_.node(index);
            if (cell.isText || !isOneOf(cell.name, {"td", "th"})) continue;
            auto text = cellText(cell, ancestors);
            if (!text) return std::unexpected(text.error());
            cells.push_back(std::move(*text));
        }
        return cells;
    }

    std::string row(const RowCells& cells, const std::vector<std::size_t>& widths) const {
        std::string line = "|";
        for (std::size_t column = 0; column < cells.size(); ++column) {
            auto length = selection_text::characterCount(cells[column]);
            line += " " + cells[column] + std::string(widths[column] - std::min(widths[column], length), ' ') + " |";
        }
        return line + ls_;
    }

    std::string separatorRow(const std::vector<std::size_t>& widths) const {
        std::string line = "|";
        for (auto width : widths) line += " " + std::string(width, '-') + " |";
        return line + ls_;
    }

    Result tableRule(const Node& table, Ancestors& ancestors) const {
        auto scope = ancestors.appending("table");
        struct Section {
            bool isHead;
            std::vector<RowCells> rows;
        };
        std::vector<Section> sections;
        std::vector<std::size_t> widths;
        auto addRow = [&](const Node& rowNode, Section& section) -> std::expected<void, HTMLToMarkdownError> {
            auto cells = rowCells(rowNode, ancestors);
            if (!cells) return std::unexpected(cells.error());
            if (widths.size() < cells->size()) widths.resize(cells->size(), 0);
            for (std::size_t column = 0; column < cells->size(); ++column) {
                widths[column] = std::max(widths[column], selection_text::characterCount((*cells)[column]));
            }
            section.rows.push_back(std::move(*cells));
            return {};
        };

        for (auto index : table.children) {
            const auto& child = tree_.node(index);
            if (child.isText || !isOneOf(child.name, {"thead", "tbody", "tfoot", "tr"})) continue;
            Section section{child.name == "thead", {}};
            if (child.name == "tr") {
                if (auto added = addRow(child, section); !added) return std::unexpected(added.error());
            } else {
                auto sectionScope = ancestors.appending(child.name);
                for (auto rowIndex : child.children) {
                    const auto& rowNode = tree_.node(rowIndex);
                    if (rowNode.isText || rowNode.name != "tr") continue;
                    if (auto added = addRow(rowNode, section); !added) return std::unexpected(added.error());
                }
            }
            sections.push_back(std::move(section));
        }

        Pieces result{pb_};
        for (const auto& section : sections) {
            for (const auto& cells : section.rows) result.push_back(row(cells, widths));
            if (section.isHead) result.push_back(separatorRow(widths));
        }
        result.push_back(pb_);
        return result;
    }

    Pieces imageRule(const Node& image) const {
        auto source = image.attribute("src");
        auto alternative = image.attribute("alt");
        auto title = image.attribute("title");
        if (isBlank(title)) return {"![" + alternative + "](" + source + ")"};
        return {"![" + alternative + "](" + source + " \"" + title + "\")"};
    }

    Result linkRule(const Node& link, Ancestors& ancestors) const {
        auto address = link.attribute("href");
        auto scope = ancestors.appending("a");
        auto inner = convertChildren(link, ancestors, {}, "");
        if (!inner) return inner;
        auto& pieces = *inner;
        auto first = std::ranges::find_if(pieces, [](const std::string& p) { return !isBlank(p); });
        pieces.erase(pieces.begin(), first);
        while (!pieces.empty() && isBlank(pieces.back())) pieces.pop_back();
        if (!pieces.empty()) {
            pieces.front() = trimmedStart(pieces.front());
            pieces.back() = trimmedEnd(pieces.back());
        }
        return concatenated({"["}, std::move(pieces), {"](" + address + ")"});
    }

    Result abbreviationRule(const Node& abbreviation, Ancestors& ancestors) const {
        auto inner = content(abbreviation, ancestors);
        if (!inner) return inner;
        auto title = abbreviation.attribute("title");
        if (!isBlank(title)) inner->push_back(" (" + title + ")");
        return inner;
    }

    Result quotationRule(const Node& quotation, Ancestors& ancestors, const std::string& prefix, bool isAside) const {
        auto scope = ancestors.appending(quotation.name);
        auto inner = convertChildren(quotation, ancestors, {}, prefix);
        if (!inner) return inner;
        Pieces result{ls_};
        if (isAside) {
            result.push_back("> [! Aside]");
            result.push_back(ls_);
        }
        for (auto& line : selection_text::rebuiltByNewlines(*inner)) result.push_back("> " + line);
        result.push_back(pb_);
        return result;
    }

    const MarkupTree& tree_;
    const std::string& ls_;
    const std::string& pb_;
};

const MarkupAllowlist& bodyAllowlist() {
    static const MarkupAllowlist list = CustomMarkupAllowlist::make();
    return list;
}

std::vector<std::string_view> splitting(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    if (separator.empty()) return {text};
    std::size_t start = 0;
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
    fragment.reset();

    MarkdownRules rules(tree, lineSeparator, paragraphBreak);
    Ancestors ancestors("root");
    std::string joined;
    for (auto index : tree.root().children) {
        auto pieces = rules.convertNode(tree.node(index), ancestors, "");
        if (!pieces) return std::unexpected(pieces.error());
        for (const auto& piece : *pieces) joined += piece;
    }

    std::string tidied;
    bool firstLine = true;
    for (auto line : splitting(joined, lineSeparator)) {
        if (!firstLine) tidied += lineSeparator;
        firstLine = false;
        auto kept = selection_text::withoutLeadingNonTabWhiteSpace(line);
        if (!kept.empty() && kept.front() == '\t') kept.replace(0, 1, "    ");
        tidied += kept;
    }
    return selection_text::replacingLineFeedRuns(tidied, 3, paragraphBreak);
}

} // namespace navorel
