/*
 * Tests how an item's release notes appear in the update window's notes browser, built with
 * makeFormattedReleaseNotes. Markdown and HTML are formatted and other formats stay plain text.
 * Images named by the notes are not loaded, and clicked links go to the window's opener. Long
 * notes are cut after a whole block with a link to the full notes, and very long notes still open
 * quickly. Each test shows an item in a LiveUpdateWindow and inspects the QTextBrowser named
 * releaseNotes through its document.
 */
#include "VestibarFeedUpdates/FormattedReleaseNotes.h"

#include "QtTestSupport/PaintedPixels.h"
#include "QtTestSupport/QtTestApplication.h"
#include "TestSupport/ProcessorTime.h"
#include "Updater/UpdateWindow.h"

#include <QDialog>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

using namespace navorel;

namespace {

class FormattedReleaseNotesTest : public ::testing::Test {
protected:
    // Makes sure a Qt application exists before a test shows any widget.
    void SetUp() override { ensureQtApplication(); }

    LiveUpdateWindow window{"Navorel", makeFormattedReleaseNotes};
    std::vector<std::string> opened;

    // The item carries only versions, the notes text and their optional format; each test sets any
    // URLs itself.
    static FeedItem itemWithNotes(const std::string& notes, std::optional<std::string> format) {
        FeedItem item;
        item.versionString = "200";
        item.displayVersionString = "2.0";
        item.itemDescription = notes;
        item.itemDescriptionFormat = std::move(format);
        return item;
    }

    // Links the window opens are recorded in opened. Returns null when there is no window or it
    // has no releaseNotes browser.
    QTextBrowser* show(const FeedItem& item) {
        window.showUpdate(item, "1.0.0", {}, [this](const std::string& url) { opened.push_back(url); });
        return window.window() ? window.window()->findChild<QTextBrowser*>(QStringLiteral("releaseNotes")) : nullptr;
    }

    QTextBrowser* show(const std::string& notes, std::optional<std::string> format) {
        return show(itemWithNotes(notes, std::move(format)));
    }
};

// Repeats piece only as many whole times as fit, so the result never exceeds size: a 6-character
// piece with size 20 gives 18 characters.
std::string repeated(std::string_view piece, std::size_t size) {
    std::string text;
    while (text.size() + piece.size() <= size) text += piece;
    return text;
}

// The address of every link in the notes, in order.
std::vector<std::string> anchors(const QTextDocument& document) {
    std::vector<std::string> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Adjacent fragments with the same href collapse into one entry, since one link can
            // span several fragments; the same address appearing twice apart is listed twice.
            if (format.isAnchor() && (found.empty() || found.back() != format.anchorHref().toStdString())) {
                found.push_back(format.anchorHref().toStdString());
            }
        }
    }
    return found;
}

} // namespace

TEST_F(FormattedReleaseNotesTest, MarkdownAndHTMLNotesAreFormattedAndAnyOtherStaysText) {
    struct Case {
        const char* name;
        std::string notes;
        std::optional<std::string> format;
        std::string shownText;
        bool isList;
    };
    // Markdown and HTML lists render as list items whose plain text drops the markers. No format,
    // or an unknown one such as rtf, shows the markup verbatim with no list in the HTML.
    const Case cases[] = {
        {"markdown", "* Faster tabs \u2713\n* **Fewer** clicks", "markdown", "Faster tabs \u2713\nFewer clicks", true},
        {"html", "<ul><li>Faster tabs \u2713</li><li><b>Fewer</b> clicks</li></ul>", "html", "Faster tabs \u2713\nFewer clicks",
         true},
        {"no format", "* Faster tabs \u2713", std::nullopt, "* Faster tabs \u2713", false},
        {"a format nobody knows", "* Faster tabs \u2713", "rtf", "* Faster tabs \u2713", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* notes = show(c.notes, c.format);
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->toPlainText().trimmed().toStdString(), c.shownText);
        EXPECT_EQ(notes->toHtml().contains(QStringLiteral("<li")), c.isList);
    }
}

// The notes are the feed author's: an image they name, a local file above
// all, is never loaded, and a clicked link goes where the window's other
// links go.
TEST_F(FormattedReleaseNotesTest, AnImageTheNotesNameIsNotLoadedAndLinksGoToTheWindowsOpener) {
    // A red image in the temp directory, its name made unique by the process id.
    const auto image = std::filesystem::temp_directory_path() / ("navorel-notes-red-" + std::to_string(::getpid()) + ".png");
    QImage red(96, 96, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(image.string())));
    const std::string address = "file://" + image.string();

    // The image shows where a document may load it, so its absence below
    // means it was not loaded.
    QTextBrowser control;
    control.resize(300, 200);
    control.setHtml(QString::fromStdString("<img src=\"" + address + "\">"));
    control.show();
    // Red pixels here show that the file loads and can be detected, so zero red pixels in the
    // notes means the notes did not load it.
    EXPECT_GT(paintedRedPixels(&control), 0);

    // Markdown is tried with both its image syntax and inline HTML; HTML is tried with a file URL
    // and with a bare path.
    const std::pair<std::string, std::string> cases[] = {
        {"![red](" + address + ") and <img src=\"" + address + "\">", "markdown"},
        {"<p><img src=\"" + address + "\"> and <img src=\"" + image.string() + "\"></p>", "html"},
    };
    for (const auto& [notes, format] : cases) {
        SCOPED_TRACE(format);
        auto* view = show(notes, format);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(paintedRedPixels(view), 0);
    }
    std::filesystem::remove(image);

    auto* view = show("[the release](https://fernquill.com/navorel/releases/2.0)", "markdown");
    ASSERT_NE(view, nullptr);
    // Emitting anchorClicked stands for a click without sending mouse events.
    Q_EMIT view->anchorClicked(QUrl(QStringLiteral("https://fernquill.com/navorel/releases/2.0")));
    EXPECT_EQ(opened, std::vector<std::string>{"https://fernquill.com/navorel/releases/2.0"});
}

// The window shows the notes on the main thread, which the menu and the
// tray share: notes of any shape open it quickly, and what the limit leaves
// out is one click away. Only what the limit keeps is formatted and laid
// out, so a megabyte of notes costs about what notes at the limit cost;
// formatting all of it would cost thirty-two times that, or far more where
// laying out a shape grows faster than its length.
TEST_F(FormattedReleaseNotesTest, AMegabyteOfNotesOnOneLineOpensTheWindowQuickly) {
    struct Shape {
        const char* name;
        std::string piece;
        const char* format;
    };
    const Shape shapes[] = {
        {"prose", "Faster tabs and fewer clicks. ", "markdown"},
        {"links", "[a](b)", "markdown"},
        {"brackets", "[", "markdown"},
        {"underscores", "_a_b_", "markdown"},
        {"asterisks", "*a*b*", "markdown"},
        {"backticks", "`a", "markdown"},
        {"angle brackets", "<a", "markdown"},
        {"one line without spaces", "abcdefghij", "markdown"},
        {"tags", "<b>a</b><i>b</i>", "html"},
    };
    const std::string fullNotes = "https://fernquill.com/navorel/releases/2.0/notes";
    // Each run in a window of its own, which closes with the run.
    const auto opening = [](const FeedItem& item) {
        return [item] {
            LiveUpdateWindow opened{"Navorel", makeFormattedReleaseNotes};
            opened.showUpdate(item, "1.0.0", {}, {});
            auto* notes = opened.window()->findChild<QTextBrowser*>(QStringLiteral("releaseNotes"));
            ASSERT_NE(notes, nullptr);
            layOutWholeText(notes);
        };
    };
    // The megabyte run may take at most four times the processor time of a run at the limit.
    constexpr double atMost = 4;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Only the megabyte item has a full-notes URL, so its cut notes must end with a link to
        // that address.
        FeedItem megabyte = itemWithNotes(repeated(shape.piece, 1024 * 1024), shape.format);
        megabyte.releaseNotesURL = fullNotes;
        const FeedItem atTheLimit = itemWithNotes(repeated(shape.piece, formattedReleaseNotesLimit), shape.format);
        const auto times = processorTimesInTurns(opening(megabyte), opening(atTheLimit), atMost);
        EXPECT_LT(times.work, atMost * times.reference) << times;
        const auto* notes = show(megabyte);
        ASSERT_NE(notes, nullptr);
        // Some text is still shown, over 1000 characters, and the last link is the full-notes
        // address.
        EXPECT_GT(notes->document()->characterCount(), 1000);
        const auto links = anchors(*notes->document());
        ASSERT_FALSE(links.empty());
        EXPECT_EQ(links.back(), fullNotes);
    }
}

TEST_F(FormattedReleaseNotesTest, LongNotesAreCutAfterAWholeBlockWithALinkToTheFullNotes) {
    std::string list = "# Navorel 2.0\n\n";
    // Adds list items after the heading until the markdown is twice formattedReleaseNotesLimit
    // long, so it must be cut.
    for (int i = 0; list.size() < 2 * formattedReleaseNotesLimit; ++i) list += "- Mended tab " + std::to_string(i) + " of the list\n";
    struct Case {
        const char* name;
        std::optional<std::string> releaseNotesURL;
        std::optional<std::string> infoURL;
        std::optional<std::string> link;
    };
    // The notice links to releaseNotesURL first, then infoURL, and has no link when neither is
    // set. The first address contains a parenthesis, which must stay part of the link.
    const Case cases[] = {
        {"notes page", "https://fernquill.com/notes/(2.0", "https://fernquill.com/2.0", "https://fernquill.com/notes/(2.0"},
        {"release page", std::nullopt, "https://fernquill.com/2.0", "https://fernquill.com/2.0"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeedItem item = itemWithNotes(list, "markdown");
        item.releaseNotesURL = c.releaseNotesURL;
        item.infoURL = c.infoURL;
        auto* notes = show(item);
        ASSERT_NE(notes, nullptr);
        const QTextDocument& document = *notes->document();
        // The heading appears as the first block, without its # marker.
        EXPECT_EQ(document.begin().text().toStdString(), "Navorel 2.0");
        // Every item shown is whole, and the notice is no item of the list.
        const QTextBlock notice = document.lastBlock();
        const QTextBlock lastItem = notice.previous();
        EXPECT_TRUE(QString(lastItem.text()).endsWith(QStringLiteral(" of the list"))) << lastItem.text().toStdString();
        EXPECT_NE(lastItem.textList(), nullptr);
        EXPECT_EQ(notice.textList(), nullptr);
        EXPECT_TRUE(notice.text().contains(QStringLiteral("The notes go on"))) << notice.text().toStdString();
        const auto links = anchors(document);
        // With a link, it is the only anchor, and clicking it hands exactly that URL to the
        // opener.
        if (c.link) {
            ASSERT_EQ(links.size(), 1u);
            EXPECT_EQ(links.front(), *c.link);
            opened.clear();
            Q_EMIT notes->anchorClicked(QUrl(QString::fromStdString(links.front())));
            EXPECT_EQ(opened, std::vector<std::string>{*c.link});
        } else {
            EXPECT_TRUE(links.empty());
        }
    }
}
