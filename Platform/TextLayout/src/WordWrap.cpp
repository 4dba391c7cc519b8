#include "TextLayout/WordWrap.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>

namespace navorel {

namespace {

// Far beyond any word or address in running text, and short enough that
// looking ahead over it for every line stays cheap.
constexpr qsizetype longestRunWrappedAtWords = 1000;

bool hasRunTooLongForWordWrap(const QTextBlock& block) {
    // Lines that never wrap are laid out in one piece, whatever they hold.
    if (block.length() <= longestRunWrappedAtWords || block.blockFormat().nonBreakableLines()) return false;
    const QString text = block.text();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype previous = 0;
    for (qsizetype next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
        if (next - previous > longestRunWrappedAtWords) return true;
        previous = next;
    }
    return false;
}

} // namespace

void setTextAndWordWrap(QTextEdit& view, const std::function<void()>& setText) {
    view.setWordWrapMode(QTextOption::WrapAnywhere);
    setText();
    const QTextDocument& document = *view.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (hasRunTooLongForWordWrap(block)) return;
    }
    view.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace navorel
