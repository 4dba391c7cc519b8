#pragma once

#include <memory>
#include <string>
#include <vector>

namespace navorel {

using LinkAddress = std::shared_ptr<const std::string>;

// Two runs link to one place when their addresses match.
inline bool sameLink(const LinkAddress& a, const LinkAddress& b) { return a == b || (a && b && *a == *b); }

// Styled text as a reader sees a rendered page: paragraphs of runs, each run
// one stretch of text with one set of character attributes.
struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool monospace = false;
    bool superscript = false;
    bool subscript = false;
    int fontSize = 12; // points
    // The run links here when set. Shared, so that neither the runs of a link
    // nor the elements nested in it copy its address.
    LinkAddress link;

    friend bool operator==(const TextStyle& a, const TextStyle& b) {
        return sameLink(a.link, b.link) && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
               a.strikethrough == b.strikethrough && a.monospace == b.monospace && a.superscript == b.superscript &&
               a.subscript == b.subscript && a.fontSize == b.fontSize;
    }
};

struct TextRun {
    std::string text; // "\n" is a line break inside the paragraph, "\t" a tab
    TextStyle style;
};

struct TextParagraph {
    int leftIndent = 0; // points
    std::vector<TextRun> runs;
};

struct AttributedText {
    std::vector<TextParagraph> paragraphs;
};

} // namespace navorel
