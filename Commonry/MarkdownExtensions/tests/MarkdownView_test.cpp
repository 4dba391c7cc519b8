/*
 * Checks how MarkdownView renders text: the basicEnhanced theme's heading, body, table, code and
 * rule formats, that images are never shown or loaded, that clicked links go through Opening, the
 * plain-text fallback when rendering fails, sizing to content, and LocalizedMarkdown. Each test
 * builds its own view, then inspects the resulting QTextDocument through two helpers. The first
 * flattens the document into text runs. The second finds a run by its exact text. The fixture
 * swaps in a fresh FakeWorkspace that records opened URLs and silences Opening's log for every
 * test.
 */
#include "MarkdownExtensions/LocalizedMarkdown.h"
#include "MarkdownExtensions/MarkdownView.h"

#include "AppDetails/AppDetails.h"
#include "Dependencies/DependencyValues.h"
#include "Opening/Opening.h"
#include "QtTestSupport/QtTestApplication.h"
#include "Workspace/FakeWorkspace.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;

namespace {

// The workspace is declared before its override, so it is built first and already exists when
// workspaceOverride captures it.
class MarkdownViewTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any test constructs a view.
    static void SetUpTestSuite() { ensureQtApplication(); }

    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    // Links that Opening::openURL refuses would write a log line; this empty sink drops them.
    DependencyOverride<OpeningLogKey> logOverride{[](std::string_view) {}};
};

// One QTextFragment's text with its character format, so size, weight, image and anchor checks can
// look at a run by its text.
struct TextRun {
    std::string text;
    QTextCharFormat format;
};

// Walks every block in document order, table cells included, and within each block every fragment.
// A fragment is a stretch with one format, so "# Big" yields a single run "Big".
std::vector<TextRun> runs(const QTextDocument& document) {
    std::vector<TextRun> found;
    for (auto block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid()) found.push_back({fragment.text().toStdString(), fragment.charFormat()});
        }
    }
    return found;
}

// Matches only a run whose whole text equals `text`, so text split across two formats is not
// found. Returns the first match, or nullptr when there is none. The pointer stays valid only
// while `all` lives.
const TextRun* runWithText(const std::vector<TextRun>& all, const std::string& text) {
    for (const auto& run : all) {
        if (run.text == text) return &run;
    }
    return nullptr;
}

} // namespace

TEST_F(MarkdownViewTest, BasicEnhancedSizesHeadingsAgainstTheBodyText) {
    MarkdownView view;
    view.setTheme(MarkdownTheme::basicEnhanced());
    view.setMarkdown("# Big\n\n#### Same\n\nbody text\n\n| Head |\n|---|\n| cell |\n");
    const auto all = runs(*view.document());
    // The expected sizes are measured against the view's resolved body font, not a fixed number.
    const int body = QFontInfo(view.font()).pixelSize();
    struct Case {
        std::string text;
        int pixelSize;
        bool semibold;
    };
    for (const Case& c : std::vector<Case>{{"Big", 2 * body, true},
                                           {"Same", body, true},
                                           {"body text", body, false},
                                           {"Head", body, true},
                                           {"cell", body, false}}) {
        const TextRun* run = runWithText(all, c.text);
        ASSERT_NE(run, nullptr) << c.text;
        const QFont font = run->format.font();
        // A font set in points reports pixelSize() as -1, so the size is resolved through
        // QFontInfo. The ±1 tolerance absorbs rounding; with a 14 px body, "Big" must be 27 to 29
        // px.
        const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        EXPECT_NEAR(size, c.pixelSize, 1) << c.text;
        // Semibold here means a weight of at least DemiBold, so Bold also counts.
        EXPECT_EQ(font.weight() >= QFont::DemiBold, c.semibold) << c.text;
    }
}

TEST_F(MarkdownViewTest, BasicEnhancedKeepsCodeLinesWholeAndSpacesRules) {
    MarkdownView view;
    view.setTheme(MarkdownTheme::basicEnhanced());
    // 8 characters of prefix plus 300 give a 308-character line, far wider than the 300 px view
    // set below.
    const std::string longLine = "let x = " + std::string(300, 'y');
    view.setMarkdown("before\n\n```\n" + longLine + "\n```\n\n---\n\nafter");
    view.resize(300, 300);
    const int body = QFontInfo(view.font()).pixelSize();
    bool sawCode = false;
    bool sawRule = false;
    for (auto block = view.document()->begin(); block != view.document()->end(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        // The code block's text is the line itself, without the fence markers.
        if (block.text().toStdString() == longLine) {
            sawCode = true;
            EXPECT_TRUE(format.nonBreakableLines()) << "a code line never wraps; the view scrolls sideways";
            EXPECT_NEAR(format.leftMargin(), body, 1);
        }
        // A horizontal rule is recognised by the ruler-width property, not by its text, since it
        // has none.
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            sawRule = true;
            EXPECT_NEAR(format.topMargin(), 2 * body, 1);
            EXPECT_NEAR(format.bottomMargin(), 2 * body, 1);
        }
    }
    // Without these checks the test would pass if neither block were produced.
    EXPECT_TRUE(sawCode);
    EXPECT_TRUE(sawRule);
}

TEST_F(MarkdownViewTest, ShowsNoImagesAndRequestsNothing) {
    MarkdownView view;
    view.setMarkdown("![tracker](https://example.com/pixel.png)\n\n<img src=\"file:///etc/passwd\">\n\n"
                     "<link rel=\"stylesheet\" href=\"https://example.com/s.css\">");
    // Alt text must stay plain text; no run may be an image format.
    for (const auto& run : runs(*view.document())) EXPECT_FALSE(run.format.isImageFormat()) << run.text;
    EXPECT_NE(runWithText(runs(*view.document()), "tracker"), nullptr);
    // Remote, local-file, resource and relative addresses alike must return an invalid QVariant,
    // so nothing is fetched.
    for (const char* address : {"https://example.com/pixel.png", "file:///etc/passwd", "qrc:/x.png", "x.png"}) {
        EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(address)).isValid()) << address;
    }
}

TEST_F(MarkdownViewTest, ClickedLinksGoThroughTheLinkOpenerAndScriptsAreNeverFollowed) {
    MarkdownView view;
    // Of the four links, only the https one has a scheme Opening::openURL accepts; the script,
    // file and custom-handler links are refused there.
    view.setMarkdown("[site](https://fernquill.com/) [evil](javascript:alert(1)) [file](file:///etc/passwd) "
                     "[custom](x-handler://run)");
    std::vector<std::string> anchors;
    for (const auto& run : runs(*view.document())) {
        if (run.format.isAnchor()) anchors.push_back(run.format.anchorHref().toStdString());
    }
    // All four links must still be anchors in the document; refusal happens on click, not when
    // rendering.
    ASSERT_EQ(anchors.size(), 4u);
    // Emitting the signal stands in for a user click on each anchor in turn.
    for (const auto& anchor : anchors) emit view.anchorClicked(QUrl(QString::fromStdString(anchor)));
    // Only one URL is opened, and it carries ref set to the application identifier, as
    // Opening::openURL(url) appends it.
    EXPECT_EQ(workspace->openedURLs(), std::vector<std::string>{"https://fernquill.com/?ref=" + AppDetails::idString()});
    EXPECT_TRUE(view.document()->toPlainText().contains("site"));
}

TEST_F(MarkdownViewTest, HostileTextIsShownAsPlainText) {
    MarkdownView view;
    // 10000 '>' nest block quotes 10000 deep, deeper than the renderer accepts.
    std::string deep(10000, '>');
    deep += " <script>alert(1)</script>";
    view.setMarkdown(deep);
    EXPECT_EQ(view.renderError(), MarkdownRenderError::nestedTooDeeply);
    // The fallback shows the input verbatim, so the script tag appears as literal characters.
    EXPECT_EQ(view.document()->toPlainText().toStdString(), deep);

    std::string huge(3 * 1024 * 1024, 'a');
    view.setMarkdown(huge);
    EXPECT_EQ(view.renderError(), MarkdownRenderError::tooLarge);
    // A 3 MiB input is cut to 1 MiB of characters. characterCount() also counts the document's
    // final paragraph separator, hence the -1.
    EXPECT_EQ(view.document()->characterCount() - 1, 1024 * 1024);

    view.setMarkdown("fine");
    // Rendering valid text after a failure clears the earlier error.
    EXPECT_FALSE(view.renderError().has_value());
}

TEST_F(MarkdownViewTest, SizingToContentFollowsTheText) {
    MarkdownView view;
    view.setSizesToContent(true);
    view.resize(300, 50);
    view.setMarkdown("one line of text that wraps when narrow");
    const int short_ = view.sizeHint().height();
    view.setMarkdown("one\n\ntwo\n\nthree\n\nfour\n\nfive");
    // Five paragraphs must make the hint more than 50 px taller than a single wrapped line, so the
    // hint follows the content rather than the 300×50 size.
    EXPECT_GT(view.sizeHint().height(), short_ + 50);
    view.setMarkdown("a paragraph long enough to wrap onto several lines in a narrow view but not in a wide one");
    // At 100 px the paragraph wraps onto several lines, and at 2000 px onto fewer, so the narrower
    // width needs more height.
    EXPECT_GT(view.heightForWidth(100), view.heightForWidth(2000));
}

TEST_F(MarkdownViewTest, LocalizedMarkdownShowsTheDefaultAndResolvesRelativeLinks) {
    // The key has no translation, so the default text is shown, and the relative link "guide.html"
    // resolves against the given base.
    const LocalizedMarkdown text{"test.markdown.untranslated", "See [the guide](guide.html).", "", "https://fernquill.com/docs/",
                                 std::nullopt};
    MarkdownView view;
    text.show(view);
    EXPECT_EQ(view.document()->toPlainText().trimmed().toStdString(), "See the guide.");
    std::vector<std::string> anchors;
    for (const auto& run : runs(*view.document())) {
        if (run.format.isAnchor()) anchors.push_back(run.format.anchorHref().toStdString());
    }
    EXPECT_EQ(anchors, std::vector<std::string>{"https://fernquill.com/docs/guide.html"});
}
