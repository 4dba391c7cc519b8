/*
 * Exercises the view helpers in a live Qt application, created once before the suite runs.
 * Geometry settles only after events are processed, so layout results are awaited with
 * `processEventsUntil`.
 */
#include "ViewExtensions/ViewExtensions.h"

#include "QtTestSupport/QtTestApplication.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace navorel;

namespace {
class ViewExtensionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }
};
} // namespace

TEST_F(ViewExtensionsTest, OnAppearOnceRunsOncePerViewHoweverOftenItReappears) {
    QWidget view;
    int calls = 0;
    onAppearOnce(&view, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    // Three show-and-hide cycles on one view yield a single call; a second view gets its own
    // filter and its own call.
    for (int i = 0; i < 3; ++i) {
        view.show();
        view.hide();
    }
    EXPECT_EQ(calls, 1);

    QWidget other;
    onAppearOnce(&other, [&] { ++calls; });
    other.show();
    EXPECT_EQ(calls, 2);
}

TEST_F(ViewExtensionsTest, EmbeddingOnlyWhenAskedAndShortContentFillsTheHeight) {
    auto plain = std::make_unique<QLabel>("text");
    EXPECT_EQ(embedInScrollView(plain.get(), false), plain.get());
    // Not embedding leaves the view unparented, so the `unique_ptr` still owns it.
    EXPECT_EQ(plain->parentWidget(), nullptr);

    auto* content = new QLabel("short");
    // `content` is a raw pointer because the scroll area takes ownership; `embedded` deletes both.
    std::unique_ptr<QWidget> embedded(embedInScrollView(content, true, Qt::AlignTop));
    auto* scrollArea = dynamic_cast<QScrollArea*>(embedded.get());
    ASSERT_NE(scrollArea, nullptr);
    EXPECT_EQ(scrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    scrollArea->resize(300, 400);
    scrollArea->show();
    EXPECT_TRUE(processEventsUntil([&] { return scrollArea->widget()->height() >= scrollArea->viewport()->height(); }));
    // `AlignTop` keeps the short label at the top while its container fills the 400-pixel
    // viewport.
    EXPECT_EQ(content->y(), 0);

    auto* tall = new QLabel("tall");
    tall->setMinimumHeight(2000);
    std::unique_ptr<QWidget> scrolling(embedInScrollView(tall, true));
    auto* tallArea = dynamic_cast<QScrollArea*>(scrolling.get());
    tallArea->resize(300, 400);
    tallArea->show();
    // A 2000-pixel minimum height in a 400-pixel area leaves a scroll range above 1000.
    EXPECT_TRUE(processEventsUntil([&] { return tallArea->verticalScrollBar()->maximum() > 1000; }));
}

TEST_F(ViewExtensionsTest, MultilineTextWrapsAndIsAsTallAsItsLines) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = fullWidthMultilineText(new QLabel(QString("word ").repeated(60)));
    layout->addWidget(label);
    layout->addStretch();
    window.resize(200, 800);
    window.show();
    EXPECT_TRUE(processEventsUntil([&] { return label->width() > 0; }));
    EXPECT_TRUE(label->wordWrap());
    // Sixty words at about 200 pixels wide need more than three lines, yet the Fixed vertical
    // policy keeps the label under 600 pixels instead of taking the window's height.
    EXPECT_GT(label->height(), 3 * label->fontMetrics().height());
    EXPECT_LT(label->height(), 600);
    EXPECT_EQ(label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}
