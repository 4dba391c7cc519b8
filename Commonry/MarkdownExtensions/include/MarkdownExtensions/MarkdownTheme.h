#pragma once

#include <array>
#include <optional>
#include <string>

namespace navorel {

// A length relative to the text at hand (em) or to the view's base text (rem).
struct MarkdownLength {
    enum class Unit { em, rem };
    double value = 0;
    Unit unit = Unit::em;

    static MarkdownLength em(double value) { return {value, Unit::em}; }
    static MarkdownLength rem(double value) { return {value, Unit::rem}; }
    bool operator==(const MarkdownLength&) const = default;
};

// The typographic choices for one element; what is unset keeps the text
// view's own default.
struct MarkdownElementStyle {
    bool monospaced = false;
    bool italic = false;
    std::optional<double> fontSizeEm;
    std::optional<int> fontWeight; // CSS weights: 400 regular, 600 semibold
    std::optional<double> lineSpacingEm;
    std::optional<MarkdownLength> marginBefore;
    std::optional<MarkdownLength> marginAfter;
    std::optional<MarkdownLength> insetLeading;
    std::optional<MarkdownLength> insetTrailing;
    std::optional<MarkdownLength> insetTop;
    std::optional<MarkdownLength> insetBottom;
    std::optional<std::string> textColor;       // a CSS colour
    std::optional<std::string> backgroundColor; // a CSS colour

    bool operator==(const MarkdownElementStyle&) const = default;
};

struct MarkdownTheme {
    MarkdownElementStyle inlineCode;
    std::array<MarkdownElementStyle, 6> headings; // levels 1 to 6
    MarkdownElementStyle paragraph;
    MarkdownElementStyle listItem;
    MarkdownElementStyle blockQuote;
    MarkdownElementStyle codeBlock;
    MarkdownElementStyle table;
    MarkdownElementStyle tableHeaderCell; // the cells of row 0
    MarkdownElementStyle tableCell;
    MarkdownElementStyle horizontalRule;

    // Every element at the view's default.
    static MarkdownTheme empty() { return {}; }
    // The main window's and the onboarding's theme: semibold headings, compact
    // paragraphs and lists, italic quotes, slightly smaller code. Built once;
    // every read is a copy.
    static MarkdownTheme basicEnhanced();
    // GitHub's presentation of Markdown, which the changelog uses.
    static MarkdownTheme gitHub();

    // The theme as a style sheet for the text views, with relative sizes
    // worked out against the base font size in pixels.
    std::string styleSheet(double basePixelSize) const;

    bool operator==(const MarkdownTheme&) const = default;
};

} // namespace navorel
