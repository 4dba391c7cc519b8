#include "BrowserHandling/HTMLToMarkdownConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace navorel {
namespace {

std::string markdown(const std::string& html) {
    auto result = HTMLToMarkdownConverter{html}.convert();
    EXPECT_TRUE(result.has_value());
    return result.value_or("<failed>");
}

struct Golden {
    const char* name;
    const char* html;
    const char* markdown;
};

void PrintTo(const Golden& golden, std::ostream* os) { *os << golden.name; }

class MarkdownGolden : public testing::TestWithParam<Golden> {};

TEST_P(MarkdownGolden, Converts) { EXPECT_EQ(markdown(GetParam().html), GetParam().markdown); }

INSTANTIATE_TEST_SUITE_P(
    Blocks, MarkdownGolden,
    testing::Values(
        Golden{"emptySelection", "", ""},
        Golden{"blankSelection", " \n\t ", ""},
        Golden{"paragraphWithBold", "<p>Hello <b>world</b></p>", "Hello **world**\n\n"},
        Golden{"headingThenParagraph", "<h2>Title</h2><p>Text</p>", "\n\n## Title\n\nText\n\n"},
        Golden{"levelOneHeading", "<h1>T</h1>", "\n\n# T\n\n"},
        Golden{"levelSixHeading", "<h6>Small</h6>", "\n\n###### Small\n\n"},
        Golden{"paragraphsApartInSource", "<p>x</p>\n\n\n\n<p>y</p>", "x\n\ny\n\n"},
        Golden{"leadingSpacesGoTrailingStay", "<p>   lead</p><p>a <br>b</p>", "lead\n\na   \nb\n\n"},
        Golden{"lineBreak", "<p>a<br>b</p>", "a  \nb\n\n"},
        Golden{"lineBreakInLink", "<p><a href=\"https://e.com/\">a<br>b</a></p>", "[a<br>b](https://e.com/)\n\n"},
        Golden{"horizontalRule", "<hr>", "\n\n---\n\n"},
        Golden{"blockQuote", "<blockquote><p>Quote <b>bold</b></p></blockquote>", "\n> Quote **bold**\n> \n\n"},
        Golden{"nestedBlockQuote", "<blockquote><p>a</p><blockquote><p>b</p></blockquote></blockquote>",
               "\n> a\n> \n\n> > b\n> > \n> \n\n"},
        Golden{"aside", "<aside><p>Note</p></aside>", "\n> [! Aside]\n> Note\n> \n\n"},
        Golden{"definitionList", "<dl><dt>Term</dt><dd>Def</dd></dl>", "**Term:**Def\n\n"},
        Golden{"details", "<details><summary>More</summary>Body</details>", "\n**More**  \nBody"},
        Golden{"entitiesDecodedMarkdownNotEscaped", "<p>Fish &amp; *chips* &lt;3</p>", "Fish & *chips* <3\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Inline, MarkdownGolden,
    testing::Values(
        Golden{"emphasis", "<p><em>a</em> <i>b</i> <cite>c</cite> <q>d</q> <dfn>e</dfn></p>", "_a_ _b_ _c_ _d_ _e_\n\n"},
        Golden{"strikeAndVariable", "<p><del>a</del><s>b</s><strike>c</strike><var>v</var></p>",
               "~~a~~~~b~~~~c~~***v***\n\n"},
        Golden{"inlineCode", "<p>Use <code>ls</code> now</p>", "Use `ls` now\n\n"},
        Golden{"codeBlock", "<pre><code>ls  -l\n  cd /tmp\n</code></pre>", "```\nls -l cd /tmp \n```\n\n"},
        Golden{"preformattedWithoutCode", "<pre>a\n   b</pre>", "a b"},
        Golden{"abbreviation", "<abbr title=\"HyperText\">HTML</abbr>", "HTML (HyperText)"},
        Golden{"abbreviationWithBlankTitle", "<abbr title=\"  \">HTML</abbr>", "HTML"},
        Golden{"figureCaption", "<figure><figcaption>Cap</figcaption></figure>", "\n_Cap_\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LinksAndImages, MarkdownGolden,
    testing::Values(
        Golden{"absoluteLinkTextTrimmed", "<a href=\"https://example.com/x\">  Example  </a>",
               "[Example](https://example.com/x)"},
        Golden{"linkWithFormattedText", "<a href=\"https://e.com/\"> <b>bold</b> tail </a>", "[**bold** tail](https://e.com/)"},
        Golden{"relativeLinkLosesAddress", "<a href=\"/docs/intro\">Docs</a> <a href=\"page.html\">Page</a>",
               "[Docs]() [Page]()"},
        Golden{"mailAndFileTransferLinksStay", "<a href=\"mailto:a@b.c\">m</a><a href=\"FTP://f.org/x\">f</a>",
               "[m](mailto:a@b.c)[f](FTP://f.org/x)"},
        Golden{"scriptLinkLosesAddress", "<a href=\"javascript:alert(1)\">x</a>", "[x]()"},
        Golden{"linkWithoutAddress", "<a>plain</a>", "[plain]()"},
        Golden{"imageWithTitle", "<img alt=\"Pic\" src=\"https://e.com/p.png\" title=\"T\">",
               "![Pic](https://e.com/p.png \"T\")\n\n"},
        Golden{"imageWithoutTitle", "<img alt=\"Pic\" src=\"http://e.com/p.png\">", "![Pic](http://e.com/p.png)\n\n"},
        Golden{"imageWithDataAddressLosesIt", "<img alt=\"Pic\" src=\"data:image/png;base64,AAAA\">", "![Pic]()\n\n"},
        Golden{"linkedImage",
               "<a href=\"https://e.com/\"><img alt=\"Pic\" src=\"https://e.com/p.png\" title=\"T\"></a>",
               "[![Pic](https://e.com/p.png \"T\")](https://e.com/)"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Lists, MarkdownGolden,
    testing::Values(
        Golden{"unordered", "<ul><li>A</li><li>B</li></ul>", "\n- A\n- B\n\n"},
        Golden{"ordered", "<ol><li>A</li><li>B</li></ol>", "\n1. A\n1. B\n\n"},
        Golden{"emptyItem", "<ul><li></li></ul>", "\n- \n\n"},
        Golden{"nested", "<ul><li>A<ul><li>B</li><li>C<ol><li>D</li></ol></li></ul></li><li>E</li></ul>",
               "\n- A\n    - B\n    - C\n    \t1. D\n- E\n\n"},
        Golden{"itemStartingWithList", "<ul><li><ul><li>x</li></ul></li></ul>", "\n\n- x\n\n"},
        Golden{"itemStartingWithSpaceThenList", "<ul><li> <ul><li>x</li></ul></li></ul>", "\n-  \n    - x\n\n"},
        Golden{"onlyItemsOfAListCount", "<ul>\n  <li>A</li>\n  stray\n</ul>", "\n- A\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Tables, MarkdownGolden,
    testing::Values(
        Golden{"withHead",
               "<table><thead><tr><th>Name</th><th>Qty</th></tr></thead>"
               "<tbody><tr><td>Apple</td><td>3</td></tr><tr><td>Kiwi</td><td>12</td></tr></tbody></table>",
               "\n\n| Name  | Qty |\n| ----- | --- |\n| Apple | 3   |\n| Kiwi  | 12  |\n\n"},
        Golden{"withoutHead", "<table><tr><th>Name</th><th>Qty</th></tr><tr><td>Apple</td><td>3</td></tr></table>",
               "\n\n| Name  | Qty |\n| Apple | 3   |\n\n"},
        Golden{"emptyColumn", "<table><thead><tr><th></th><th>x</th></tr></thead></table>", "\n\n|  | x |\n|  | - |\n\n"},
        Golden{"shortRowEndsEarly", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
               "\n\n| a | b |\n| c |\n\n"},
        Golden{"charactersNotBytes",
               "<table><thead><tr><th>\xF0\x9F\x98\x80</th><th>\xC3\xA9</th></tr></thead>"
               "<tbody><tr><td>ab</td><td>e\xCC\x81x</td></tr></tbody></table>",
               "\n\n| \xF0\x9F\x98\x80  | \xC3\xA9  |\n| -- | -- |\n| ab | e\xCC\x81x |\n\n"},
        Golden{"cellContentOnOneLine", "<table><tr><td><p>a</p><p>b</p></td></tr></table>", "\n\n| a b |\n\n"},
        Golden{"captionIgnored", "<table><caption>Cap</caption><tr><td>a</td></tr></table>", "\n\n| a |\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Cleaning, MarkdownGolden,
    testing::Values(
        Golden{"scriptsStylesAndCommentsVanish",
               "<p>a<script>steal()</script><style>p{color:red}</style><!-- note -->b</p>", "ab\n\n"},
        Golden{"unknownElementsKeepTheirText", "<p><font color=red>kept</font> <blink>too</blink></p>",
               "kept too\n\n"},
        Golden{"scriptInsideGraphics", "<svg><script>steal()</script><text>t</text></svg>", "t"},
        Golden{"unclosedScriptRunsToTheEnd", "<p>x</p><script>steal(); <p>y</p>", "x\n\n"},
        Golden{"templateTextStays", "<template>t</template>", "t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HTMLToMarkdownConverter, FallbackTextForFailedConversions) {
    EXPECT_EQ(markdownConversionFailedText(), "ERROR: Unable to convert HTML");
}

TEST(HTMLToMarkdownConverter, UsesTheGivenBreaks) {
    HTMLToMarkdownConverter converter{"<h1>T</h1><p>a<br>b</p>", "\r\n", "\r\n\r\n"};
    EXPECT_EQ(converter.convert().value_or("<failed>"), "\r\n\r\n# T\r\n\r\na  \r\nb\r\n\r\n");
}

TEST(HTMLToMarkdownConverter, MalformedMarkupStillConverts) {
    auto result = markdown("<div><p>one<ul><li>two<li>three<table><tr><td>four<td>five</div></b></i><p>six");
    for (const char* expected : {"one", "- two", "- three", "| four | five", "six"}) {
        EXPECT_NE(result.find(expected), std::string::npos) << expected << " missing from " << result;
    }
}

struct Hostile {
    const char* name;
    std::string html;
    const char* survivingText;
};

void PrintTo(const Hostile& hostile, std::ostream* os) { *os << hostile.name; }

std::string repeated(const std::string& text, int times) {
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

class HostileMarkup : public testing::TestWithParam<Hostile> {};

// Deep nesting must neither exhaust the stack nor take the parser's quadratic
// time, and code in the page must not turn into text on the way.
TEST_P(HostileMarkup, ConvertsQuicklyWithoutScriptText) {
    auto started = std::chrono::steady_clock::now();
    auto result = HTMLToMarkdownConverter{GetParam().html}.convert();
    auto elapsed = std::chrono::steady_clock::now() - started;

    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->find(GetParam().survivingText), std::string::npos);
    EXPECT_EQ(result->find("steal"), std::string::npos);
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(
    Nesting, HostileMarkup,
    testing::Values(
        Hostile{"hundredThousandDivs",
                repeated("<div>", 100000) + "deep<script>steal()</script>" + repeated("</div>", 100000), "deep"},
        Hostile{"unclosedDivsThenScript", repeated("<div>", 100000) + "<script>steal()</script>deep", "deep"},
        Hostile{"nestedQuotationsAndLists", repeated("<blockquote><ul><li><b>", 20000) + "deep<style>steal</style>",
                "deep"},
        Hostile{"nestedLinksAndAbbreviations", repeated("<a href=\"https://e.com/\"><abbr title=x>", 20000) + "deep",
                "deep"},
        Hostile{"nestedTables", repeated("<table><tr><td>", 20000) + "deep<script>steal()</script>", "deep"},
        Hostile{"misnestedFormatting", repeated("<b id=1><div></b>x", 50000) + "<script>steal()</script>deep",
                "deep"},
        Hostile{"scriptsInsideDeepGraphics",
                repeated("<div>", 600) + repeated("<svg><script>steal()</script><title>t</title>", 600) + "deep",
                "deep"},
        Hostile{"deepRawText", repeated("<span>", 600) + "<textarea><script>steal()</textarea><title>steal</title>deep",
                "deep"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace navorel
