#include "TextLayout/WordWrap.h"

#include "QtTestSupport/QtTestApplication.h"

#include <QTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
// boundaries, this line takes Qt about ten seconds.
TEST(WordWrapTest, AQuarterMegabyteOnOneLineIsLaidOutQuicklyInAShownView) {
    ensureQtApplication();
    QTextEdit view;
    view.resize(520, 300);
    setTextAndWordWrap(view, [&] { view.setPlainText(QStringLiteral("Faster tabs and fewer clicks.")); });
    view.show();
    layOutWholeText(&view);
    const auto started = std::chrono::steady_clock::now();
    setTextAndWordWrap(view, [&] { view.setPlainText(repeated(QStringLiteral("abcdefghij"), 256 * 1024)); });
    layOutWholeText(&view);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_GT(view.document()->size().height(), 1000) << "the line wraps";
}
