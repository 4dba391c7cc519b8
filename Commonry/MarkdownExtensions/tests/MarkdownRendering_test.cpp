/*
 * Tests renderMarkdownToHTML and leadingBlocks with tables of cases. The checks cover substrings
 * that must be absent or present, the error returned, processor time measured against a reference
 * render, and the prefix leadingBlocks keeps. For that prefix, the tests also check that text
 * added after it renders as a paragraph of its own. rendered turns a refused render into a test
 * failure plus an empty string, so later checks still run.
 */
#include "MarkdownExtensions/MarkdownRendering.h"

#include "TestSupport/ProcessorTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;

namespace {

std::string rendered(std::string_view markdown, MarkdownRenderOptions options = {}) {
    auto html = renderMarkdownToHTML(markdown, options);
    EXPECT_TRUE(html.has_value()) << markdown;
    return html.value_or("");
}

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

} // namespace

TEST(MarkdownRenderingTest, NothingInTheOutputCanLoadOrRunAnything) {
    struct Case {
        std::string markdown;
        std::vector<std::string> absent;
        std::vector<std::string> present;
    };
    const std::vector<Case> cases{
        {"<script>alert(1)</script>\n\ntext", {"<script", "alert(1)</script>"}, {"<p>text</p>"}},
        {"inline <img src=\"https://example.com/x.png\" onerror=\"alert(1)\"> html", {"<img", "onerror"}, {"inline "}},
        {"[click](javascript:alert(1))", {"javascript:"}, {"<a href=\"\">click</a>"}},
        {"[click](JaVaScRiPt:alert(1))", {"JaVaScRiPt"}, {">click</a>"}},
        {"[local](file:///etc/passwd)", {"file:"}, {">local</a>"}},
        {"![a cat](https://example.com/cat.png \"Cat\")", {"<img"},
         {"<a href=\"https://example.com/cat.png\" title=\"Cat\">a cat</a>"}},
        {"<iframe src=\"https://example.com\"></iframe>", {"<iframe"}, {}},
    };
    for (const auto& c : cases) {
        const std::string html = rendered(c.markdown);
        // Absent pieces catch markup that could load or run something. Present pieces show that
        // the text around it still renders, for example the script link keeping its label with an
        // empty href.
        for (const auto& piece : c.absent) EXPECT_EQ(html.find(piece), std::string::npos) << c.markdown << "\n" << html;
        for (const auto& piece : c.present) EXPECT_NE(html.find(piece), std::string::npos) << c.markdown << "\n" << html;
    }
}

TEST(MarkdownRenderingTest, RelativeLinksAndImagesResolveAgainstTheirOwnBase) {
    MarkdownRenderOptions options;
    options.baseURL = "https://fernquill.com/docs/";
    options.imageBaseURL = "https://cdn.fernquill.com/img/";
    // The image resolves against imageBaseURL, not baseURL, and the absolute link is left
    // unchanged.
    const std::string html = rendered("[guide](guide.html) [abs](https://a.example/) ![shot](shot.png)", options);
    EXPECT_NE(html.find("href=\"https://fernquill.com/docs/guide.html\""), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"https://a.example/\""), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"https://cdn.fernquill.com/img/shot.png\""), std::string::npos) << html;

    // Without a base, a relative address passes through as written.
    const std::string unresolved = rendered("[guide](guide.html)");
    EXPECT_NE(unresolved.find("href=\"guide.html\""), std::string::npos) << unresolved;
}

TEST(MarkdownRenderingTest, ExtensionsOnlyForGitHubFlavour) {
    const std::string table = "| a | b |\n|---|---|\n| 1 | ~~2~~ |\n";
    MarkdownRenderOptions plain;
    plain.syntax = MarkdownSyntax::commonMark;
    // Under plain CommonMark the table stays ordinary text, so no table tag appears.
    EXPECT_EQ(rendered(table, plain).find("<table"), std::string::npos);
    const std::string flavoured = rendered(table);
    EXPECT_NE(flavoured.find("<th>a</th>"), std::string::npos) << flavoured;
    EXPECT_NE(flavoured.find("<del>2</del>"), std::string::npos) << flavoured;
}

// Each hostile text costs at most a few times what the largest plain text
// accepted costs, a megabyte of prose; a walk over the tree that climbed to
// the root from every node cost a hundred and fifty to four hundred times
// that for the nested ones.
TEST(MarkdownRenderingTest, HostileInputIsRefusedQuicklyOrRenderedWithinBounds) {
    struct Case {
        std::string name;
        std::string markdown;
        std::optional<MarkdownRenderError> error;
    };
    // "huge" is 600000 × 5 = 3,000,000 bytes, over the 1,048,576-byte limit, so it is refused
    // before parsing. "nested lists" indents each of its 400 items two spaces deeper, far past the
    // depth limit of 32.
    const std::vector<Case> cases{
        {"nested quotes", repeated(">", 50000) + " deep", MarkdownRenderError::nestedTooDeeply},
        {"nested lists", [] {
             std::string text;
             for (int i = 0; i < 400; ++i) text += std::string(2 * i, ' ') + "- item\n";
             return text;
         }(), MarkdownRenderError::nestedTooDeeply},
        {"nested emphasis", repeated("*a ", 20000) + repeated(" a*", 20000), MarkdownRenderError::nestedTooDeeply},
        {"unclosed emphasis", repeated("*a ", 50000), std::nullopt},
        {"open brackets", repeated("[", 200000), std::nullopt},
        {"nested links", repeated("[", 5000) + "x" + repeated("](u)", 5000), std::nullopt},
        {"huge", repeated("word ", 600000), MarkdownRenderError::tooLarge},
        {"invalid UTF-8", "caf\xC3 \xFF\xFE text", std::nullopt},
    };
    // 1,048,576 / 5 is 209,715 copies of "word ", which is 1,048,575 bytes, one byte under the
    // limit.
    const std::string plainProse = repeated("word ", static_cast<int>(MarkdownRenderLimits{}.maxInputBytes / 5));
    const auto renderPlainProse = [&] { EXPECT_TRUE(renderMarkdownToHTML(plainProse).has_value()); };
    // Each case may take at most eight times the processor time of the reference.
    constexpr double atMost = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::expected<std::string, MarkdownRenderError> html;
        const auto times =
            processorTimesInTurns([&] { html = renderMarkdownToHTML(c.markdown); }, renderPlainProse, atMost);
        // For cases with no expected error, only success and time are checked, not the HTML.
        if (c.error) {
            ASSERT_FALSE(html.has_value());
            EXPECT_EQ(html.error(), *c.error);
        } else {
            EXPECT_TRUE(html.has_value());
        }
        EXPECT_LT(times.work, atMost * times.reference) << times;
    }
}

// Text added after the kept start, past a blank line, must be a paragraph of
// its own: not a line of a code block, nor a list item's continuation.
TEST(MarkdownRenderingTest, LeadingBlocksEndWithAWholeBlock) {
    struct Case {
        const char* name;
        std::string markdown;
        std::size_t maxBytes;
        std::string kept;
    };
    // This is 500 bytes, which every cut at 40 splits.
    const std::string longParagraph = repeated("word ", 100);
    const std::vector<Case> cases{
        {"fits", "# Notes\n\n- one\n", 100, "# Notes\n\n- one\n"},
        {"paragraphs", "# 2.0\n\nFirst.\n\n" + longParagraph, 40, "# 2.0\n\nFirst.\n\n"},
        {"list items", "- one\n- two\n- " + longParagraph, 40, "- one\n- two\n"},
        {"nested items", "- one\n  - a\n  - " + longParagraph, 40, "- one\n  - a\n"},
        {"a quote's paragraphs", "> a\n>\n> " + longParagraph, 40, "> a\n>\n"},
        {"an open code block", "Intro.\n\n```\ncode\n" + longParagraph, 40, "Intro.\n\n"},
        {"Windows lines", "One.\r\n\r\n" + longParagraph, 40, "One.\r\n\r\n"},
        {"one paragraph", repeated("[a](b)", 100), 40, repeated("[a](b)", 6) + "[a]("},
        {"one code block", "```\n" + longParagraph, 40, ""},
        {"a character at the cut", "caf\xC3\xA9 " + longParagraph, 4, "caf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view kept = leadingBlocks(c.markdown, c.maxBytes);
        EXPECT_EQ(kept, c.kept);
        // Adding a blank line and "*end*" tests that the kept text ends a block: the HTML must
        // close with exactly that paragraph.
        const std::string html = rendered(std::string(kept) + "\n\n*end*\n");
        const std::string last = "<p><em>end</em></p>\n";
        ASSERT_GE(html.size(), last.size()) << html;
        EXPECT_EQ(html.substr(html.size() - last.size()), last) << html;
    }
}
