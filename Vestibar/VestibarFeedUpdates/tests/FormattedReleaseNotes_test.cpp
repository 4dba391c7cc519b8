#include "VestibarFeedUpdates/FormattedReleaseNotes.h"

#include "QtTestSupport/PaintedPixels.h"
#include "QtTestSupport/QtTestApplication.h"
#include "Updater/UpdateWindow.h"

#include <QDialog>
#include <QImage>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <unistd.h>

using namespace navorel;

namespace {

class FormattedReleaseNotesTest : public ::testing::Test {
protected:
    void SetUp() override { ensureQtApplication(); }

    LiveUpdateWindow window{"Navorel", makeFormattedReleaseNotes};
    std::vector<std::string> opened;

    QTextBrowser* show(const std::string& notes, std::optional<std::string> format) {
        FeedItem item;
        item.versionString = "200";
        item.displayVersionString = "2.0";
        item.itemDescription = notes;
        item.itemDescriptionFormat = std::move(format);
        window.showUpdate(item, "1.0.0", {}, [this](const std::string& url) { opened.push_back(url); });
        return window.window() ? window.window()->findChild<QTextBrowser*>(QStringLiteral("releaseNotes")) : nullptr;
    }
};

} // namespace

TEST_F(FormattedReleaseNotesTest, MarkdownAndHTMLNotesAreFormattedAndAnyOtherStaysText) {
    struct Case {
        const char* name;
        std::string notes;
        std::optional<std::string> format;
        std::string shownText;
        bool isList;
    };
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
    EXPECT_GT(paintedRedPixels(&control), 0);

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
    Q_EMIT view->anchorClicked(QUrl(QStringLiteral("https://fernquill.com/navorel/releases/2.0")));
    EXPECT_EQ(opened, std::vector<std::string>{"https://fernquill.com/navorel/releases/2.0"});
}
