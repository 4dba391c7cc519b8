#pragma once

#include <string>
#include <vector>

namespace navorel {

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
    std::string link;  // the run links here when not empty

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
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
