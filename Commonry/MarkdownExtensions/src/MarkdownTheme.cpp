/*
 * Builds the two stock themes and turns any theme into a style sheet for the text views. Each
 * builder starts from the empty theme and sets only what it needs, and the public accessors build
 * their theme once into a function-local static and return copies. styleSheet emits one rule per
 * element in a fixed order, each worked out by rule against the same base pixel size, and an
 * element with nothing set adds no rule.
 */
#include "MarkdownExtensions/MarkdownTheme.h"

#include <cmath>
#include <string_view>

namespace navorel {

namespace {

MarkdownTheme makeBasicEnhanced() {
    MarkdownTheme theme = MarkdownTheme::empty();
    theme.inlineCode.monospaced = true;
    theme.inlineCode.fontSizeEm = 0.94;

    // Index 0 is level 1, and each size multiplies the base: with a 16 px base, h1 is 32 px, h3 is
    // 18.72 and so 19 px, and h6 is 10.72 and so 11 px.
    constexpr std::array<double, 6> headingSizes{2, 1.7, 1.17, 1, 0.83, 0.67};
    for (std::size_t level = 0; level < headingSizes.size(); ++level) {
        auto& heading = theme.headings[level];
        // In rem, the spacing is the same at every level: with a 16 px base, every heading gets 24
        // px above and 16 px below, whatever its own size.
        heading.marginBefore = MarkdownLength::rem(1.5);
        heading.marginAfter = MarkdownLength::rem(1);
        heading.fontWeight = 600;
        heading.fontSizeEm = headingSizes[level];
    }

    // This is extra spacing added to a line, which rule writes as a line height of 115%.
    theme.paragraph.lineSpacingEm = 0.15;
    theme.paragraph.marginBefore = MarkdownLength::em(0);
    theme.paragraph.marginAfter = MarkdownLength::em(1);

    theme.listItem.insetBottom = MarkdownLength::em(0.45);

    theme.blockQuote.italic = true;
    theme.blockQuote.insetLeading = MarkdownLength::em(2);
    theme.blockQuote.insetTrailing = MarkdownLength::em(1);

    theme.codeBlock.lineSpacingEm = 0.15;
    theme.codeBlock.insetLeading = MarkdownLength::rem(1);
    theme.codeBlock.monospaced = true;
    theme.codeBlock.fontSizeEm = 0.94;
    theme.codeBlock.marginBefore = MarkdownLength::em(0);
    theme.codeBlock.marginAfter = MarkdownLength::em(1);

    theme.table.marginBefore = MarkdownLength::em(0);
    theme.table.marginAfter = MarkdownLength::em(1);

    // Only the cells are written with padsInsets, so these become real CSS padding: 0.72 em of a
    // 16 px cell text is 11.52, rounded to 12 px.
    for (auto* cell : {&theme.tableHeaderCell, &theme.tableCell}) {
        cell->lineSpacingEm = 0.15;
        cell->insetLeading = cell->insetTrailing = MarkdownLength::em(0.72);
        cell->insetTop = cell->insetBottom = MarkdownLength::em(0.35);
    }
    theme.tableHeaderCell.fontWeight = 600;

    theme.horizontalRule.marginBefore = MarkdownLength::em(2);
    theme.horizontalRule.marginAfter = MarkdownLength::em(2);
    return theme;
}

MarkdownTheme makeGitHub() {
    MarkdownTheme theme = MarkdownTheme::empty();
    theme.inlineCode.monospaced = true;
    theme.inlineCode.fontSizeEm = 0.85;
    constexpr std::array<double, 6> headingSizes{2, 1.5, 1.25, 1, 0.875, 0.85};
    for (std::size_t level = 0; level < headingSizes.size(); ++level) {
        auto& heading = theme.headings[level];
        // Unlike the enhanced theme, these margins are in em and grow with each heading: on a 16
        // px base, h1 at 32 px gets 48 px above, and h4 at 16 px gets 24 px.
        heading.marginBefore = MarkdownLength::em(1.5);
        heading.marginAfter = MarkdownLength::em(1);
        heading.fontWeight = 600;
        heading.fontSizeEm = headingSizes[level];
    }
    theme.paragraph.lineSpacingEm = 0.25;
    theme.paragraph.marginBefore = MarkdownLength::em(0);
    theme.paragraph.marginAfter = MarkdownLength::em(1);
    theme.listItem.insetBottom = MarkdownLength::em(0.25);
    theme.blockQuote.insetLeading = MarkdownLength::em(1);
    // Colours go into the style sheet exactly as written here.
    theme.blockQuote.textColor = "#57606a";
    theme.inlineCode.backgroundColor = "#eff1f3";
    theme.codeBlock.backgroundColor = "#f6f8fa";
    theme.codeBlock.monospaced = true;
    theme.codeBlock.fontSizeEm = 0.85;
    theme.codeBlock.lineSpacingEm = 0.225;
    theme.codeBlock.insetLeading = MarkdownLength::em(1);
    theme.codeBlock.marginBefore = MarkdownLength::em(0);
    theme.codeBlock.marginAfter = MarkdownLength::em(1);
    theme.table.marginBefore = MarkdownLength::em(0);
    theme.table.marginAfter = MarkdownLength::em(1);
    for (auto* cell : {&theme.tableHeaderCell, &theme.tableCell}) {
        cell->insetLeading = cell->insetTrailing = MarkdownLength::em(0.81);
        cell->insetTop = cell->insetBottom = MarkdownLength::em(0.375);
    }
    theme.tableHeaderCell.fontWeight = 600;
    theme.horizontalRule.marginBefore = MarkdownLength::em(1.5);
    theme.horizontalRule.marginAfter = MarkdownLength::em(1.5);
    return theme;
}

// One CSS rule; sizes in whole pixels, which is all the text views honour.
// The text views pad only table cells, so other blocks get their insets as
// margins: without block backgrounds the two look the same.
std::string rule(std::string_view selector, const MarkdownElementStyle& style, double base, bool padsInsets = false) {
    // own is the element's font size in pixels. em lengths scale with it and rem lengths with
    // base: with base 16 and fontSizeEm 0.94, own is 15.04, so 1 em is 15.04 px and 1 rem is 16
    // px.
    const double own = base * style.fontSizeEm.value_or(1.0);
    const auto pixels = [&](const std::optional<MarkdownLength>& length) -> double {
        if (!length) return 0;
        return length->value * (length->unit == MarkdownLength::Unit::rem ? base : own);
    };
    // std::lround rounds halves away from zero, so 11.5 becomes 12 px.
    const auto px = [](double value) { return std::to_string(std::lround(value)) + "px"; };
    std::string body;
    if (style.monospaced) body += "font-family: monospace; ";
    if (style.italic) body += "font-style: italic; ";
    if (style.fontSizeEm) body += "font-size: " + px(own) + "; ";
    if (style.fontWeight) body += "font-weight: " + std::to_string(*style.fontWeight) + "; ";
    // A spacing of 0.25 gives 100 × 1.25, which is 125%.
    if (style.lineSpacingEm) body += "line-height: " + std::to_string(std::lround(100 * (1 + *style.lineSpacingEm))) + "%; ";
    if (style.textColor) body += "color: " + *style.textColor + "; ";
    if (style.backgroundColor) body += "background-color: " + *style.backgroundColor + "; ";
    // Only th and td rules pass true here, because those are the only elements the views pad.
    if (padsInsets) {
        if (style.marginBefore) body += "margin-top: " + px(pixels(style.marginBefore)) + "; ";
        if (style.marginAfter) body += "margin-bottom: " + px(pixels(style.marginAfter)) + "; ";
        if (style.insetLeading) body += "padding-left: " + px(pixels(style.insetLeading)) + "; ";
        if (style.insetTrailing) body += "padding-right: " + px(pixels(style.insetTrailing)) + "; ";
        if (style.insetTop) body += "padding-top: " + px(pixels(style.insetTop)) + "; ";
        if (style.insetBottom) body += "padding-bottom: " + px(pixels(style.insetBottom)) + "; ";
    } else {
        // An unset length counts as 0 in pixels, so a margin and an inset add up. For example, a
        // list item with only insetBottom 0.45 em and a 16 px font gets a bottom margin of 7.2 px,
        // rounded to 7 px.
        if (style.marginBefore || style.insetTop)
            body += "margin-top: " + px(pixels(style.marginBefore) + pixels(style.insetTop)) + "; ";
        if (style.marginAfter || style.insetBottom)
            body += "margin-bottom: " + px(pixels(style.marginAfter) + pixels(style.insetBottom)) + "; ";
        if (style.insetLeading) body += "margin-left: " + px(pixels(style.insetLeading)) + "; ";
        if (style.insetTrailing) body += "margin-right: " + px(pixels(style.insetTrailing)) + "; ";
    }
    // Returning nothing keeps the view's defaults for this element, and it keeps the selector out
    // of the sheet.
    if (body.empty()) return {};
    return std::string(selector) + " { " + body + "}\n";
}

} // namespace

// The static is built on the first call, and C++ makes that initialisation thread-safe. Because
// the function returns by value, a caller can change its theme without touching the shared one.
MarkdownTheme MarkdownTheme::basicEnhanced() {
    static const MarkdownTheme theme = makeBasicEnhanced();
    return theme;
}

MarkdownTheme MarkdownTheme::gitHub() {
    static const MarkdownTheme theme = makeGitHub();
    return theme;
}

// Selectors are bare tag names: inline code is "code" and code blocks are "pre".
std::string MarkdownTheme::styleSheet(double basePixelSize) const {
    std::string css = rule("code", inlineCode, basePixelSize);
    for (std::size_t level = 0; level < headings.size(); ++level) {
        css += rule("h" + std::to_string(level + 1), headings[level], basePixelSize);
    }
    css += rule("p", paragraph, basePixelSize);
    css += rule("li", listItem, basePixelSize);
    css += rule("blockquote", blockQuote, basePixelSize);
    css += rule("pre", codeBlock, basePixelSize);
    css += rule("table", table, basePixelSize);
    // Cells get their insets as padding; every other element gets them folded into its margins.
    css += rule("th", tableHeaderCell, basePixelSize, true);
    css += rule("td", tableCell, basePixelSize, true);
    css += rule("hr", horizontalRule, basePixelSize);
    return css;
}

} // namespace navorel
