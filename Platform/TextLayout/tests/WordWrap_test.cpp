#include "TextLayout/WordWrap.h"

#include "QtTestSupport/QtTestApplication.h"
#include "TestSupport/ProcessorTime.h"

#include <QTextEdit>

#include <gtest/gtest.h>

using namespace navorel;

namespace {

QString repeated(const QString& piece, qsizetype length) {
    QString text;
    while (text.size() < length) text += piece;
    return text.left(length);
}

} // namespace

TEST(WordWrapTest, OnlyARunTooLongToBreakAtWordsWrapsAnywhere) {
    ensureQtApplication();
    struct Case {
        const char* name;
        QString html;
        QTextOption::WrapMode mode;
    };
    const QString unbroken = repeated(QStringLiteral("abcdefghij"), 5000);
    const Case cases[] = {
        {"long prose", "<p>" + repeated(QStringLiteral("Faster tabs and fewer clicks. "), 60000) + "</p>",
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"one line without spaces", "<p>" + unbroken + "</p>", QTextOption::WrapAnywhere},
        // Set back for the next text of the same view.
        {"a long address", "<p>See https://fernquill.com/" + repeated(QStringLiteral("x"), 600) + " for more.</p>",
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"ideographs, which break between any two", "<p>" + repeated(QStringLiteral("\u5b57"), 5000) + "</p>",
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"a code line, which never wraps", "<pre>" + unbroken + "</pre>", QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"formatting between the characters", "<p>" + repeated(QStringLiteral("<b>a</b><i>b</i>"), 20000) + "</p>",
         QTextOption::WrapAnywhere},
        {"a run after ordinary paragraphs", "<p>one</p><p>two</p><p>" + unbroken + "</p>", QTextOption::WrapAnywhere},
    };
    QTextEdit view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setTextAndWordWrap(view, [&] { view.setHtml(c.html); });
        EXPECT_EQ(view.wordWrapMode(), c.mode);
    }
}

// A shown view lays out a new text as it takes it. Wrapped at word
// boundaries, an unbroken line takes Qt time that grows with the square of
// its length (about ten seconds for this one, some fifty times what a line
// of words as long takes, which wraps at its spaces); wrapped anywhere,
// about as long as that line of words.
TEST(WordWrapTest, AQuarterMegabyteOnOneLineIsLaidOutQuicklyInAShownView) {
    ensureQtApplication();
    qreal height = 0;
    // Each run in a view of its own, which goes with the run.
    const auto showing = [&height](const QString& line) {
        return [&height, line] {
            QTextEdit view;
            view.resize(520, 300);
            setTextAndWordWrap(view, [&] { view.setPlainText(QStringLiteral("Faster tabs and fewer clicks.")); });
            view.show();
            layOutWholeText(&view);
            setTextAndWordWrap(view, [&] { view.setPlainText(line); });
            layOutWholeText(&view);
            height = view.document()->size().height();
        };
    };
    const qsizetype length = 256 * 1024;
    constexpr double atMost = 3;
    const auto times = processorTimesInTurns(showing(repeated(QStringLiteral("abcdefghij"), length)),
                                             showing(repeated(QStringLiteral("abcdefghi "), length)), atMost);
    EXPECT_LT(times.work, atMost * times.reference) << times;
    EXPECT_GT(height, 1000) << "the line wraps";
}
