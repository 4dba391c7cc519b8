/*
 * Drives LiveUpdateWindow under Qt's offscreen platform. The fixture shows items and records every
 * choice the window reports, and the tests find buttons and views by their object names. They
 * check which buttons each kind of release gets, that closing counts as later, that feed texts
 * render as plain text, that long unbroken notes open about as fast as notes with spaces, and that
 * a message answers once.
 */
#include "Updater/UpdateWindow.h"

#include "QtTestSupport/PaintedPixels.h"
#include "QtTestSupport/QtTestApplication.h"
#include "TestSupport/ProcessorTime.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

using namespace navorel;

namespace {

class UpdateWindowTest : public ::testing::Test {
protected:
    // The platform variable must be set before the QApplication is built. The statics build it
    // once per process and keep argc and argv alive as long as it, since QApplication keeps
    // references to them.
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "updater-tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }

    // gtest makes a new fixture for each test, so every test starts with a fresh window and an
    // empty list of choices.
    LiveUpdateWindow window{"Navorel"};
    std::vector<UpdateChoice> choices;

    // The description holds markup and an image tag, so tests can check that it stays as written
    // characters.
    FeedItem item(bool critical, bool informationOnly) {
        FeedItem made;
        made.versionString = "200";
        made.displayVersionString = "2.0";
        made.isCriticalUpdate = critical;
        made.isInformationOnlyUpdate = informationOnly;
        made.itemDescription = "<b>Faster</b> tabs <img src=\"file:///etc/hostname\">";
        return made;
    }

    void show(const FeedItem& shown) {
        // The choice callback appends to choices. The link handler is left empty.
        window.showUpdate(shown, "1.0.0", [this](UpdateChoice choice) { choices.push_back(choice); }, {});
    }

    // Searches only the visible window, so once the window has closed every lookup returns null.
    QPushButton* button(const char* name) const {
        auto* open = window.window();
        return open ? open->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
};

} // namespace

// One window object serves all the cases: each click hides the dialog, and the next show replaces
// it.
TEST_F(UpdateWindowTest, OffersInstallOrLearnMoreAndLaterOnlyWhenNotCritical) {
    struct Case {
        const char* name;
        bool critical;
        bool informationOnly;
        const char* accept;
        UpdateChoice acceptChoice;
        bool offersLater;
    };
    const Case cases[] = {
        {"plain", false, false, "install", UpdateChoice::install, true},
        {"critical", true, false, "install", UpdateChoice::install, false},
        {"information-only", false, true, "learnMore", UpdateChoice::learnMore, true},
        {"critical information", true, true, "learnMore", UpdateChoice::learnMore, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choices.clear();
        show(item(c.critical, c.informationOnly));
        ASSERT_TRUE(window.isShowing());
        EXPECT_EQ(button("remindLater") != nullptr, c.offersLater);
        // Only one accept button exists. The other kind's button name must be absent.
        EXPECT_EQ(button(c.informationOnly ? "install" : "learnMore"), nullptr);
        ASSERT_NE(button(c.accept), nullptr);
        button(c.accept)->click();
        // Exactly one choice per click, because the button's signal and any later finished signal
        // share the answered flag.
        EXPECT_EQ(choices, std::vector<UpdateChoice>{c.acceptChoice});
        EXPECT_FALSE(window.isShowing());
    }
}

TEST_F(UpdateWindowTest, ReleaseNotesShowAsTextAndClosingMeansLater) {
    show(item(false, false));
    auto* notes = window.window()->findChild<QTextBrowser*>(QStringLiteral("releaseNotes"));
    ASSERT_NE(notes, nullptr);
    // The notes keep the markup tags as plain characters.
    EXPECT_EQ(notes->toPlainText().toStdString(), "<b>Faster</b> tabs <img src=\"file:///etc/hostname\">");
    // reject emits finished, which answers remindLater. bringToFront afterwards finds no visible
    // window and does nothing.
    window.window()->reject();
    window.bringToFront();
    EXPECT_EQ(choices, std::vector<UpdateChoice>{UpdateChoice::remindLater});
    EXPECT_FALSE(window.isShowing());
}

// The feed's author writes the version and the title: the window shows what
// they wrote as text, with no styling, no link and no image from a file.
TEST_F(UpdateWindowTest, FeedTextsShowAsPlainTextInTheLabels) {
    // The process id in the file name keeps parallel test processes from sharing one image file.
    const auto image = std::filesystem::temp_directory_path() / ("navorel-red-" + std::to_string(::getpid()) + ".png");
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(image.string())));
    // If any of these were rendered as rich text, the red image or the red font would paint red
    // pixels. paintedRedPixels must therefore count zero.
    const std::string markup[] = {
        "<b>BOLD</b> <a href=\"https://example.com/\">LINK</a>",
        "<img src=\"file://" + image.string() + "\">",
        "<font color=red size=7>BIG</font>",
    };
    for (const auto& written : markup) {
        SCOPED_TRACE(written);
        FeedItem shown = item(false, false);
        shown.displayVersionString = written;
        shown.title = written;
        show(shown);
        auto* dialog = window.window();
        ASSERT_NE(dialog, nullptr);
        auto* detail = dialog->findChild<QLabel*>(QStringLiteral("updateDetail"));
        ASSERT_NE(detail, nullptr);
        // The detail line must hold the markup verbatim inside the template.
        EXPECT_EQ(detail->text().toStdString(), "Navorel " + written + " is now available\u2014you have 1.0.0.");
        EXPECT_EQ(paintedRedPixels(dialog), 0);
        // Closing each window before the next case keeps window() pointing at the current dialog.
        button("remindLater")->click();
    }
    std::filesystem::remove(image);
}

// Wrapped at word boundaries, unbroken notes take Qt time that grows with
// the square of their length (about ten seconds for these, some fifty times
// what notes of words as long take, which wrap at their spaces); wrapped
// anywhere, about as long as those notes of words.
TEST_F(UpdateWindowTest, AQuarterMegabyteOfPlainNotesOnOneLineOpensTheWindowQuickly) {
    // The piece is repeated until the notes reach 256 KiB. Ten-character pieces take 26215 copies,
    // or 262150 characters.
    const auto withNotes = [this](const std::string& piece) {
        FeedItem shown = item(false, false);
        std::string notes;
        while (notes.size() < 256 * 1024) notes += piece;
        shown.itemDescription = std::move(notes);
        return shown;
    };
    // Each run in a window of its own, which closes with the run.
    const auto opening = [](const FeedItem& shown) {
        // The lambda holds its own copy of the item. Its local window is destroyed at the end of
        // each run, so no run reuses another's layout.
        return [shown] {
            LiveUpdateWindow opened{"Navorel"};
            opened.showUpdate(shown, "1.0.0", {}, {});
            auto* view = opened.window()->findChild<QTextBrowser*>(QStringLiteral("releaseNotes"));
            ASSERT_NE(view, nullptr);
            // Laying out the whole text makes the timing include wrapping, not just setting the
            // text.
            layOutWholeText(view);
        };
    };
    // The unbroken notes have no spaces at all. The reference notes are the same length with a
    // space every tenth character.
    const FeedItem unbroken = withNotes("abcdefghij");
    constexpr double atMost = 3;
    // The two runs alternate, and the unbroken notes must take less than three times the
    // reference's processor time.
    const auto times = processorTimesInTurns(opening(unbroken), opening(withNotes("abcdefghi ")), atMost);
    EXPECT_LT(times.work, atMost * times.reference) << times;

    // The fixture's window then shows the same notes, which must be kept whole, not cut.
    show(unbroken);
    const auto* view = window.window()->findChild<QTextBrowser*>(QStringLiteral("releaseNotes"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->toPlainText().size(), static_cast<qsizetype>(unbroken.itemDescription->size())) << "all of it, as written";
}

// Clicking Ok emits finished once, so onDismiss must have run exactly once and the box must no
// longer be showing.
TEST_F(UpdateWindowTest, AMessageAnswersOnceWhenDismissed) {
    int dismissed = 0;
    window.showMessage("You're up to date!", "You're running the newest version available.", [&] { ++dismissed; });
    ASSERT_TRUE(window.isShowing());
    auto* box = qobject_cast<QMessageBox*>(window.window());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Ok)->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(window.isShowing());
}
