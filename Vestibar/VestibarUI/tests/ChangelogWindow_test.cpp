/*
 * Tests the changelog window controller without a desktop. The shared fixture provides the library
 * controller, a store that holds saves until answered, user defaults, a main queue, and counters
 * for the show and close callbacks. This file also routes the workspace to a FakeWorkspace that
 * records opened URLs. The tests cover when the window is built, its header and rendered notes,
 * and mark-as-read through failure and success. They also cover closing without marking, placement
 * against the autosaved frame, the embeddable ChangelogView and hostile Markdown.
 */
#include "support/ChangelogWindowFixture.h"

#include "AppDetails/AppDetails.h"
#include "MarkdownExtensions/MarkdownView.h"
#include "Opening/Opening.h"
#include "VestibarUI/ChangelogView.h"
#include "VestibarUI/ChangelogWindowContent.h"
#include "VestibarUI/WindowFrameAutosave.h"
#include "Workspace/FakeWorkspace.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

using namespace navorel;
using namespace navorel::testing;

namespace {

using navorel::testing::diskFull;

class ChangelogWindowTest : public ChangelogWindowFixture {
protected:
    // These overrides last as long as the fixture, so links the window opens land in openedURLs
    // and opening log lines are dropped.
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    DependencyOverride<OpeningLogKey> logOverride{[](std::string_view) {}};
};

QIcon squareIcon() {
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

} // namespace

TEST_F(ChangelogWindowTest, ShowWaitsForTheChangelogThenBuildsOneWindowAndReusesIt) {
    auto vestibar = makeVestibar();
    auto controller = makeController(vestibar);
    controller->show();
    // Until loadChangelog runs there is no document, so show() builds nothing and willShow stays
    // at zero.
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_EQ(willShow, 0);
    EXPECT_FALSE(controller->isVisible());

    loadChangelog(*vestibar);
    controller->show();
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    controller->show();
    controller->show();
    EXPECT_EQ(controller->window(), window);
    // Three shows after loading are all counted, though only the first builds the window.
    EXPECT_EQ(willShow, 3);
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(window->objectName(), "changelog");
    EXPECT_EQ(window->windowTitle(), "Example");
    EXPECT_EQ(window->size(), QSize(650, 600));
    // Equal minimum and maximum sizes fix the window at 650 by 600.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window is not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(ChangelogWindowTest, WithoutAChangelogConfigurationNothingShows) {
    // Built from an identity alone, with no changelog settings, so show() never has a document to
    // display.
    VestibarConfiguration configuration{AppIdentity{"Example", "id", "3.1", "1"}};
    auto vestibar = VestibarController::create(configuration, VestibarState::initial(), nullptr, store, nullptr,
                                               AccessDiagnostics::none(), VestibarTimeSource::live(), main);
    auto controller = makeController(vestibar);
    controller->show();
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_EQ(willShow, 0);
}

TEST_F(ChangelogWindowTest, HeaderIconNotesAndLinkShowTheLibrarysChangelog) {
    auto vestibar = makeVestibar();
    loadChangelog(*vestibar);
    auto controller = makeController(vestibar, squareIcon());
    controller->show();
    auto* content = controller->content();
    ASSERT_NE(content, nullptr);

    EXPECT_EQ(content->titleLabel()->text(), "What's New in Example");
    EXPECT_EQ(content->versionLabel()->text(), "Version 3.1");
    ASSERT_NE(content->appIconLabel(), nullptr);
    EXPECT_EQ(content->appIconLabel()->accessibleName(), "Example icon");
    EXPECT_EQ(content->appIconLabel()->size(), QSize(64, 64));

    const MarkdownView* notes = content->documentContent()->markdownView();
    const QString plain = notes->document()->toPlainText();
    EXPECT_TRUE(plain.contains("Menu actions reach the menus of other applications."));
    EXPECT_TRUE(plain.contains("navorel-actions run \"Get Browser Tabs\""));
    EXPECT_FALSE(plain.contains("Release editors")) << "the authors' comments are not shown";
    EXPECT_FALSE(plain.contains("**")) << "the Markdown is rendered, not shown as source";
    EXPECT_FALSE(notes->renderError().has_value());
    // The window offers its own release notes link instead of the embeddable view's full release
    // notes button.
    EXPECT_EQ(content->documentContent()->fullReleaseNotesButton(), nullptr);

    ASSERT_NE(content->moreReleaseNotesLink(), nullptr);
    EXPECT_TRUE(content->moreReleaseNotesLink()->text().contains("More release notes \u2026"));
    // The link text passed with the signal is ignored; the opened URL is built from the app id.
    emit content->moreReleaseNotesLink()->linkActivated("ignored");
    EXPECT_EQ(workspace->openedURLs(),
              std::vector<std::string>{"https://fernquill.com/navorel/changes?ref=" + AppDetails::idString()});
}

TEST_F(ChangelogWindowTest, WithoutIconOrReleaseNotesTheColumnAndTheLinkStayEmpty) {
    auto vestibar = makeVestibar(std::nullopt);
    loadChangelog(*vestibar);
    auto controller = makeController(vestibar);
    controller->show();
    auto* content = controller->content();
    EXPECT_EQ(content->appIconLabel(), nullptr);
    // Without an icon, the icon column still takes its fixed 140 pixels.
    EXPECT_EQ(content->findChild<QWidget*>("iconColumn")->width(), 140);
    EXPECT_EQ(content->moreReleaseNotesLink(), nullptr);
    EXPECT_FALSE(content->failureLabel()->isVisible());
    EXPECT_TRUE(content->markAsReadButton()->isVisible());
}

TEST_F(ChangelogWindowTest, WithoutAnIconOfItsOwnTheWindowShowsTheApplicationsIcon) {
    // The host sets its icon only after composing the library.
    auto vestibar = makeVestibar();
    loadChangelog(*vestibar);
    auto controller = makeController(vestibar);
    // The application icon is set only around show(), so the window must read it when it is built,
    // not when the controller was made.
    QGuiApplication::setWindowIcon(squareIcon());
    controller->show();
    QGuiApplication::setWindowIcon(QIcon());

    ASSERT_NE(controller->content(), nullptr);
    ASSERT_NE(controller->content()->appIconLabel(), nullptr);
    EXPECT_EQ(controller->content()->appIconLabel()->size(), QSize(64, 64));
    EXPECT_FALSE(controller->window()->windowIcon().isNull());
}

TEST_F(ChangelogWindowTest, MarkAsReadShowsProgressThenFailureThenClosesOnSuccess) {
    auto vestibar = makeVestibar();
    loadChangelog(*vestibar);
    auto controller = makeController(vestibar);
    controller->show();
    auto* content = controller->content();
    QPushButton* button = content->markAsReadButton();
    EXPECT_EQ(button->text(), "Mark as read");
    EXPECT_GE(button->minimumWidth(), 88);

    button->click();
    ASSERT_TRUE(waitFor([&] { return store->heldCount() == 1; }));
    EXPECT_FALSE(button->isEnabled());
    // While saving, the text is blanked for the spinner. The accessible name keeps the label and
    // the width stays at least 88, so the button keeps its size.
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(content->markAsReadSpinner()->isVisible());
    EXPECT_EQ(button->accessibleName(), "Mark as read");
    EXPECT_GE(button->width(), 88);

    // Answering with diskFull fails the save: the window stays open, shows the retry message and
    // enables the button again.
    store->answerNext(diskFull);
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }));
    EXPECT_TRUE(content->failureLabel()->isVisible());
    EXPECT_EQ(content->failureLabel()->text(), "Couldn't mark this release as read. Try again.");
    EXPECT_FALSE(content->markAsReadSpinner()->isVisible());
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(didClose, 0);

    // The failure outlives closing and showing again, until the next press.
    controller->window()->close();
    EXPECT_EQ(didClose, 1);
    controller->show();
    // The failure message survives close and reopen; only the next click clears it, before the
    // store sees the new request.
    EXPECT_TRUE(content->failureLabel()->isVisible());
    button->click();
    EXPECT_FALSE(content->failureLabel()->isVisible());
    ASSERT_TRUE(waitFor([&] { return store->heldCount() == 1; }));
    store->answerNext();
    ASSERT_TRUE(waitFor([&] { return !controller->isVisible(); }));
    EXPECT_EQ(didClose, 2);
    // Success resets both presentation flags, so the next show starts clean.
    EXPECT_FALSE(controller->presentation()->isAcknowledging());
    EXPECT_FALSE(controller->presentation()->acknowledgementFailed());
    EXPECT_EQ(store->saved, std::vector<std::string>{vestibar->changelogDocument()->checksum});

    // Shown again, it offers "Mark as read" again and stores the same checksum again.
    controller->show();
    EXPECT_EQ(button->text(), "Mark as read");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(waitFor([&] { return store->heldCount() == 1; }));
    store->answerNext();
    ASSERT_TRUE(waitFor([&] { return !controller->isVisible(); }));
    EXPECT_EQ(store->saved.size(), 2u);
    // Marking the same release again saves the same checksum a second time; the window does not
    // deduplicate.
    EXPECT_EQ(store->saved[0], store->saved[1]);
}

TEST_F(ChangelogWindowTest, TheCloseButtonClosesWithoutMarkingRead) {
    auto vestibar = makeVestibar();
    loadChangelog(*vestibar);
    auto controller = makeController(vestibar);
    controller->show();
    controller->window()->close();
    // Draining the main queue first shows that closing leaves no save posted for later.
    main->drain();
    EXPECT_EQ(didClose, 1);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(store->heldCount(), 0u);
    EXPECT_TRUE(store->saved.empty());
}

TEST_F(ChangelogWindowTest, PlacementThenTheSavedFrameWins) {
    struct Case {
        QRect visible;
        QPoint origin;
    };
    // The origin is the visible top-left plus (200, 100): (0, 25) gives (200, 125), and a screen
    // at (1920, 0) gives (2120, 100).
    for (const Case& c : {Case{{0, 25, 1440, 805}, {200, 125}}, Case{{1920, 0, 1280, 1000}, {2120, 100}}}) {
        EXPECT_EQ(changelogWindowOrigin(c.visible), c.origin);
    }

    auto vestibar = makeVestibar();
    loadChangelog(*vestibar);
    auto controller = makeController(vestibar);
    // An injected screen frame keeps placement independent of the machine's displays: its top-left
    // (0, 30) gives (200, 130).
    controller->visibleScreenFrame = [] { return std::optional<QRect>(QRect(0, 30, 800, 570)); };
    controller->show();
    EXPECT_EQ(controller->window()->pos(), QPoint(200, 130));
    // Moving and then closing writes the frame under the autosave key checked next.
    controller->window()->move(40, 60);
    controller->window()->close();
    ASSERT_TRUE(defaults->string("Window Frame What's New").has_value());

    auto again = makeController(vestibar);
    again->visibleScreenFrame = [] { return std::optional<QRect>(QRect(0, 30, 800, 570)); };
    // A new controller for the same library restores the saved position, which overrides
    // placement.
    again->show();
    EXPECT_EQ(again->window()->pos(), QPoint(40, 60));

    // A frame on a screen that is gone, or no autosave name: the placement holds.
    defaults->set("Window Frame What's New", "90000 90000 650 600");
    auto third = makeController(vestibar);
    third->visibleScreenFrame = [] { return std::optional<QRect>(QRect(0, 30, 800, 570)); };
    third->show();
    // A frame at (90000, 90000) misses the 800 by 570 screen, so restoring rejects it and
    // placement applies again.
    EXPECT_EQ(third->window()->pos(), QPoint(200, 130));
}

TEST_F(ChangelogWindowTest, EmbeddableViewOffersTheFullReleaseNotesButtonOnlyWithAnAction) {
    auto document = ChangelogDocument::load(changelogFixture, "3.1", "What's New");
    ASSERT_TRUE(document.has_value());
    ChangelogView bare(*document, nullptr);
    EXPECT_EQ(bare.content()->fullReleaseNotesButton(), nullptr);

    int opened = 0;
    ChangelogView withAction(*document, [&] { ++opened; });
    ASSERT_NE(withAction.content()->fullReleaseNotesButton(), nullptr);
    EXPECT_EQ(withAction.content()->fullReleaseNotesButton()->text(), "View Full Release Notes");
    withAction.content()->fullReleaseNotesButton()->click();
    EXPECT_EQ(opened, 1);

    // The label argument is shown as given, not looked up.
    ChangelogView hostLabel(*document, "host.releaseNotes.label", [] {});
    EXPECT_EQ(hostLabel.content()->fullReleaseNotesButton()->text(), "host.releaseNotes.label");

    // An empty Markdown body renders as an empty document.
    ChangelogDocument empty = *document;
    empty.markdown.clear();
    ChangelogView emptyView(empty, nullptr);
    EXPECT_TRUE(emptyView.content()->markdownView()->document()->toPlainText().isEmpty());
}

TEST_F(ChangelogWindowTest, HostileChangelogRendersWithoutLoadingAnything) {
    // Five thousand '>' characters nest blockquotes past the renderer's limit. The rest adds a
    // remote image, a javascript link and a local file image.
    std::string hostile(5000, '>');
    hostile += " deep\n\n<img src=\"https://example.com/t.png\">[run](javascript:alert(1)) ![x](file:///etc/passwd)";
    ChangelogDocument document{"3.1", "t", hostile, "c"};
    ChangelogView view(document, nullptr);
    view.show();
    const MarkdownView* markdown = view.content()->markdownView();
    // The too-deep nesting is reported, and the exact source is shown as plain text, so none of
    // its images or links take effect.
    EXPECT_EQ(markdown->renderError(), MarkdownRenderError::nestedTooDeeply);
    EXPECT_EQ(markdown->document()->toPlainText().toStdString(), hostile);
    // No URL reached the workspace.
    EXPECT_TRUE(workspace->openedURLs().empty());
}
