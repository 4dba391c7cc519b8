/*
 * Tests the custom views: symbol icons with and without a theme, reference links that add the
 * application identifier and open through the workspace, the disclosure group toggled by its title
 * and its arrow, debug-only content and the laurel badge. The fixture makes sure a Qt application
 * exists once per suite. It also overrides the workspace with a fake that records opened URLs and
 * replaces the opening log with one that discards every line.
 */
#include "CustomViews/GoldSymbolInLaurels.h"
#include "CustomViews/RefLink.h"
#include "CustomViews/ShowInDebugOnly.h"
#include "CustomViews/Symbol.h"
#include "CustomViews/SymbolIcons.h"
#include "CustomViews/TitleClickableDisclosureGroup.h"

#include "AppDetails/AppDetails.h"
#include "Dependencies/DependencyValues.h"
#include "MarkdownExtensions/MarkdownView.h"
#include "Opening/Opening.h"
#include "QtTestSupport/QtTestApplication.h"
#include "Workspace/FakeWorkspace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace navorel;

namespace {
class CustomViewsTest : public ::testing::Test {
protected:
    // Widgets need an application object before any of them is created, so this runs before the
    // suite's first test.
    static void SetUpTestSuite() { ensureQtApplication(); }
    // The link test reads openedURLs from this fake to see which address each link opened.
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    DependencyOverride<OpeningLogKey> logOverride{[](std::string_view) {}};
};

// Delivers a press and then a release at the widget's centre straight to the widget, with no event
// loop. The release's buttons state is NoButton because nothing is held after release, while its
// button stays LeftButton, which is what ClickableTitle checks.
void click(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}
} // namespace

TEST_F(CustomViewsTest, EverySymbolOfTheTableHasAnIconEvenWithoutATheme) {
    for (const auto& entry : symbolIconTable()) {
        // Each table entry must yield a non-null pixmap both from the bundled icon and from the
        // resolved icon, and the entry's name is printed on failure.
        EXPECT_FALSE(bundledSymbolIcon(entry.systemName).pixmap(16, 16).isNull()) << entry.systemName;
        EXPECT_FALSE(symbolIcon(entry.systemName).pixmap(16, 16).isNull()) << entry.systemName;
    }
    // An unknown name gives a null icon and no theme names.
    EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
    EXPECT_EQ(themeIconNames("exclamationmark.triangle").front(), "dialog-warning-symbolic");
    EXPECT_TRUE(themeIconNames("no.such.symbol").empty());

    Symbol symbol("checkmark.circle");
    ASSERT_FALSE(symbol.pixmap().isNull());
    // The symbol's pixmap is drawn at the height of the label's font line.
    EXPECT_EQ(symbol.pixmap().height(), symbol.fontMetrics().height());
}

TEST_F(CustomViewsTest, RefLinkAppendsTheApplicationIdentifierAndOpensThatAddress) {
    struct Case {
        std::string address;
        std::string url;
    };
    const std::string ref = AppDetails::idString();
    // The first case has no query, so "?ref=" is added; the second already has one, so "&ref=" is
    // added.
    for (const Case& c : std::vector<Case>{{"https://fernquill.com/navorel", "https://fernquill.com/navorel?ref=" + ref},
                                           {"https://fernquill.com/a?b=c", "https://fernquill.com/a?b=c&ref=" + ref}}) {
        const RefLink link("ui.test.link", c.address);
        EXPECT_EQ(link.url, c.url);
        EXPECT_EQ(link.title, "ui.test.link");
        link.open();
        EXPECT_EQ(workspace->openedURLs().back(), c.url);
    }
    RefLinkLabel label(RefLink("Visit <website>", "https://fernquill.com/"));
    // The title is HTML-escaped in the label's text.
    EXPECT_TRUE(label.text().contains("Visit &lt;website&gt;"));
    // Any activated href opens the link's own URL, not the href.
    emit label.linkActivated("#");
    EXPECT_EQ(workspace->openedURLs().back(), "https://fernquill.com/?ref=" + ref);
}

TEST_F(CustomViewsTest, ClickingTheTitleOpensAndClosesTheGroup) {
    TitleClickableDisclosureGroup group("**Why** this?", "Because *of* that.");
    group.resize(400, 300);
    group.show();
    EXPECT_FALSE(group.isExpanded());
    // isVisible is only meaningful because the group was shown above.
    EXPECT_FALSE(group.contentView()->isVisible());
    EXPECT_TRUE(group.titleLabel()->text().contains("<strong>Why</strong>"));

    click(group.titleLabel());
    EXPECT_TRUE(group.isExpanded());
    EXPECT_TRUE(group.contentView()->isVisible());
    // Plain text drops the Markdown emphasis marks.
    EXPECT_EQ(group.contentView()->document()->toPlainText().trimmed(), "Because of that.");
    click(group.titleLabel());
    EXPECT_FALSE(group.isExpanded());
    // The arrow button toggles the group as the title does.
    group.disclosureButton()->click();
    EXPECT_TRUE(group.isExpanded());
}

TEST_F(CustomViewsTest, DebugOnlyContentAndLaurelsLabel) {
    QWidget parent;
    auto* content = new QLabel("debug");
    auto* debugOnly = new ShowInDebugOnly(content, &parent);
    parent.show();
    debugOnly->show();
    // The test expects the wrapper and its content to stay hidden even after show().
    EXPECT_FALSE(debugOnly->isVisible());
    EXPECT_FALSE(content->isVisible());

    GoldSymbolInLaurels badge("star", "Achievement");
    EXPECT_EQ(badge.accessibleName(), "A compound icon: Achievement, embedded in laurels");
    // The badge's height is expected to be exactly 36 pixels.
    EXPECT_EQ(badge.height(), 36);
    EXPECT_FALSE(badge.grab().isNull());
}
