/*
 * Turns a parsed HTML tree into paragraphs of styled runs. Layout walks the tree with its own
 * stack. For each element it shows, enter pushes a style, a context and any list, indent, row or
 * preformatted state. Text is collapsed and appended as runs. When the element's children are
 * done, exit undoes that state in reverse. Block elements close the current paragraph on entry and
 * on exit, so their text never shares a paragraph with what surrounds them. finish closes the last
 * paragraph and hands over the result, so it is called once, after walk.
 */
#include "AttributedTextFromHTML.h"

#include "HTMLFragment.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace navorel {

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// enter answers false for these names, so nothing inside such an element is walked or shown.
bool isHidden(std::string_view name) {
    return isOneOf(name, {"script", "style", "template", "head", "title", "meta", "link", "base", "svg", "math",
                          "iframe", "object", "embed", "canvas", "audio", "video", "noembed", "noframes", "select",
                          "datalist", "img", "picture", "input", "textarea"});
}

bool isBlock(std::string_view name) {
    return isOneOf(name, {"address", "article", "aside", "blockquote", "body", "caption", "center", "dd", "details",
                          "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
                          "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "legend", "li", "listing",
                          "main", "menu", "nav", "ol", "p", "plaintext", "pre", "section", "summary", "table",
                          "tbody", "tfoot", "thead", "tr", "ul", "xmp"});
}

bool isPreformatted(std::string_view name) { return isOneOf(name, {"pre", "listing", "plaintext", "xmp"}); }

// Links in the document keep only addresses a reader can follow safely.
bool isFollowableAddress(std::string_view address) {
    for (std::string_view scheme : {"http:", "https:", "mailto:", "ftp:"}) {
        if (address.size() > scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), address.begin(),
                       [](char a, char b) { return a == ((b >= 'A' && b <= 'Z') ? b - 'A' + 'a' : b); })) {
            return true;
        }
    }
    return false;
}

int headingSize(std::string_view name) {
    // Only called with names already checked to be h1 to h6: name[1] - '1' picks 24 points for
    // "h1" and 8 for "h6".
    static constexpr int sizes[] = {24, 18, 14, 12, 10, 8};
    return sizes[name[1] - '1'];
}

struct List {
    bool ordered = false;
    // Wider than the start attribute, which is read as an int, so that
    // counting on from the largest start cannot overflow.
    std::int64_t next = 1;
};

class Layout {
public:
    // Rvalue-qualified, because the text is moved out and the layout is spent afterwards. The open
    // paragraph is closed first so that its runs are not lost.
    AttributedText finish() && {
        closeParagraph();
        return std::move(text_);
    }

    // The root itself is never entered. So exit runs only for frames above it, and the root gets
    // no style, no context and no paragraph closing of its own.
    void walk(const GumboNode& root) {
        struct Frame {
            const GumboNode* node;
            unsigned nextChild = 0;
        };
        // One frame per element on the path from the root: nothing recurses,
        // however deep the markup.
        std::vector<Frame> frames{{&root, 0}};
        while (!frames.empty()) {
            auto& frame = frames.back();
            const auto& children = frame.node->v.element.children;
            // A frame stays on top until its last child has been taken; only then does its
            // element's exit run.
            if (frame.nextChild < children.length) {
                const auto* child = static_cast<const GumboNode*>(children.data[frame.nextChild++]);
                switch (child->type) {
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_WHITESPACE:
                case GUMBO_NODE_CDATA:
                    addText(child->v.text.text ? child->v.text.text : "");
                    break;
                case GUMBO_NODE_ELEMENT:
                case GUMBO_NODE_TEMPLATE:
                    // Hidden elements and br answer false. They get no frame, so their exit never
                    // runs, and enter pushed nothing for exit to undo.
                    if (enter(*child)) frames.push_back({child, 0});
                    break;
                case GUMBO_NODE_COMMENT:
                case GUMBO_NODE_DOCUMENT:
                    break;
                }
                continue;
            }
            if (frames.size() > 1) exit();
            frames.pop_back();
        }
    }

private:
    struct Context {
        std::string name;
        bool block = false;
    };

    // Answers false for elements whose content is not shown.
    bool enter(const GumboNode& node) {
        auto name = elementName(node);
        if (isHidden(name)) return false;
        // Each element starts from its parent's style and adds its own attribute, so
        // "<b><i>x</i></b>" gives one run that is both bold and italic.
        auto style = styles_.empty() ? TextStyle{} : styles_.back();
        bool block = isBlock(name);
        // Closed before any marker or text of the block, so the block's content opens a fresh
        // paragraph.
        if (block) closeParagraph();

        if (name == "br") {
            // A line break is a "\n" in the current paragraph, in the parent's style.
            // trimTrailingWhiteSpace drops it when nothing follows in that paragraph.
            addRun("\n", style);
            return false;
        }
        if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
            style.bold = true;
            style.fontSize = headingSize(name);
        } else if (isOneOf(name, {"b", "strong", "th", "dt"})) {
            style.bold = true;
        } else if (isOneOf(name, {"i", "em", "cite", "dfn", "var", "address"})) {
            style.italic = true;
        } else if (isOneOf(name, {"u", "ins"})) {
            style.underline = true;
        } else if (isOneOf(name, {"s", "strike", "del"})) {
            style.strikethrough = true;
        } else if (isOneOf(name, {"code", "kbd", "samp", "tt"}) || isPreformatted(name)) {
            style.monospace = true;
        } else if (name == "sup") {
            style.superscript = true;
        } else if (name == "sub") {
            style.subscript = true;
        } else if (name == "a") {
            const char* href = attributeValue(node, "href");
            if (href && isFollowableAddress(href)) {
                style.link = std::make_shared<const std::string>(href);
                style.underline = true;
            }
        } else if (isOneOf(name, {"ol", "ul", "menu", "dir"})) {
            List list{name == "ol", 1};
            // Only an ordered list reads start. A value from_chars cannot read as an int, such as
            // empty text, "+3" or one too large, leaves numbering at 1. "3x" counts from 3, and
            // "-2" numbers -2, -1, 0.
            if (const char* start = attributeValue(node, "start"); start && list.ordered) {
                std::string_view digits(start);
                int first = 1;
                if (std::from_chars(digits.data(), digits.data() + digits.size(), first).ec == std::errc()) {
                    list.next = first;
                }
            }
            lists_.push_back(list);
        } else if (name == "blockquote" || name == "dd") {
            indent_ += 36;
        } else if (name == "tr") {
            cellsInRow_.push_back(0);
        }
        // The first cell of a row only bumps the count. Each later cell trims the previous cell's
        // trailing spaces and breaks, then adds a tab in the parent's style, so "<tr><td>a
        // </td><td>b</td></tr>" gives "a\tb". A cell outside any tr adds no tab.
        if ((name == "td" || name == "th") && !cellsInRow_.empty() && cellsInRow_.back()++ > 0) {
            trimTrailingWhiteSpace();
            addRun("\t", styles_.empty() ? TextStyle{} : styles_.back());
        }
        if (isPreformatted(name)) ++preformatted_;
        // These pushes are what exit pops. They happen only for entered elements, so styles_ and
        // contexts_ hold one entry per open frame above the root.
        styles_.push_back(style);
        contexts_.push_back({name, block});

        // li is a block, so the paragraph was just closed. Its indent is indent_ plus 18 per open
        // list, with at least one: an item of a list nested in another list, inside a blockquote,
        // sits at 36 + 36 = 72 points. Ordered lists count on from next; other lists use a bullet.
        if (name == "li") {
            std::string marker = "\u2022 ";
            if (!lists_.empty() && lists_.back().ordered) marker = std::to_string(lists_.back().next++) + ". ";
            paragraph_.leftIndent = indent_ + 18 * static_cast<int>(std::max<std::size_t>(lists_.size(), 1));
            addRun(marker, style);
        }
        return true;
    }

    // Undoes enter in reverse, by the element's name. The paragraph is closed only after that
    // state is restored.
    void exit() {
        auto context = std::move(contexts_.back());
        contexts_.pop_back();
        styles_.pop_back();
        const auto& name = context.name;
        if (isOneOf(name, {"ol", "ul", "menu", "dir"})) lists_.pop_back();
        if (name == "blockquote" || name == "dd") indent_ -= 36;
        if (name == "tr") cellsInRow_.pop_back();
        if (isPreformatted(name)) --preformatted_;
        if (context.block) closeParagraph();
    }

    void addText(std::string_view raw) {
        auto style = styles_.empty() ? TextStyle{} : styles_.back();
        std::string text;
        // Inside pre and its kin, text is kept as written, except that a CR or a CRLF becomes one
        // "\n".
        if (preformatted_ > 0) {
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\r') {
                    text.push_back('\n');
                    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
                } else {
                    text.push_back(raw[i]);
                }
            }
        } else {
            // Elsewhere, each stretch of white space becomes one space. None is added when the
            // paragraph is empty or already ends in a space, break or tab: "  a \n b" opening a
            // paragraph gives "a b".
            bool space = endsInSpace();
            for (char c : raw) {
                if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
                    if (!space) text.push_back(' ');
                    space = true;
                } else {
                    text.push_back(c);
                    space = false;
                }
            }
        }
        if (!text.empty()) addRun(text, style);
    }

    bool endsInSpace() const {
        // Empty runs are skipped, to find the last character actually written.
        for (auto run = paragraph_.runs.rbegin(); run != paragraph_.runs.rend(); ++run) {
            if (run->text.empty()) continue;
            auto last = run->text.back();
            return last == ' ' || last == '\n' || last == '\t';
        }
        return true; // a paragraph never starts with a space
    }

    void addRun(std::string text, const TextStyle& style) {
        // The first run sets the paragraph's indent to at least the current indent_. An li's
        // larger indent, set before this, is kept.
        if (paragraph_.runs.empty()) paragraph_.leftIndent = std::max(paragraph_.leftIndent, indent_);
        // A run whose style equals the last one's, with link addresses compared by their text, is
        // appended to rather than split off.
        if (!paragraph_.runs.empty() && paragraph_.runs.back().style == style) {
            paragraph_.runs.back().text += text;
        } else {
            paragraph_.runs.push_back({std::move(text), style});
        }
    }

    // Spaces and line breaks at the end of a paragraph or cell show nothing.
    void trimTrailingWhiteSpace() {
        auto& runs = paragraph_.runs;
        while (!runs.empty()) {
            auto& last = runs.back().text;
            while (!last.empty() && (last.back() == ' ' || last.back() == '\n')) last.pop_back();
            // Tabs are kept, so a cell separator is never trimmed. A run left empty is removed,
            // and the run before it is trimmed in turn.
            if (!last.empty()) break;
            runs.pop_back();
        }
    }

    void closeParagraph() {
        trimTrailingWhiteSpace();
        // A paragraph with nothing left after trimming is dropped. The next paragraph starts at
        // indent 0 with no runs.
        if (!paragraph_.runs.empty()) text_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = TextParagraph{};
    }

    AttributedText text_;
    TextParagraph paragraph_;
    std::vector<TextStyle> styles_;
    std::vector<Context> contexts_;
    std::vector<List> lists_;
    std::vector<int> cellsInRow_;
    int indent_ = 0;
    int preformatted_ = 0;
};

} // namespace

AttributedText attributedTextFromHTML(const GumboNode& root) {
    Layout layout;
    layout.walk(root);
    return std::move(layout).finish();
}

} // namespace navorel
