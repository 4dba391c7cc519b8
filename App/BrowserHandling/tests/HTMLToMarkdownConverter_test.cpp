/*
 * Tests HTMLToMarkdownConverter against golden pairs of HTML and the exact Markdown expected,
 * grouped by feature into parameterized suites that all share the Converts check. Later tests feed
 * in malformed, deeply nested and oversized markup. Timing checks compare a conversion with a flat
 * page of similar size, or with a page of half the depth. A limit set through maximumSize must end
 * a conversion with outputTooLarge instead of producing the text. Because the golden strings fix
 * every break and space, any change to spacing, padding or line breaks in the converter shows up
 * here.
 */
#include "BrowserHandling/HTMLToMarkdownConverter.h"

#include "TestSupport/ProcessorTime.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace navorel {
namespace {

// Uses the default breaks, which the golden strings show to be "\n" and "\n\n". A failure has
// already been recorded by EXPECT_TRUE, and returning "<failed>" keeps the following comparison
// readable.
std::string markdown(const std::string& html) {
    auto result = HTMLToMarkdownConverter{html}.convert();
    EXPECT_TRUE(result.has_value());
    return result.value_or("<failed>");
}

// The name field becomes the test name through the lambda in each instantiation, so it must be
// unique within its suite and made only of letters and digits.
struct Golden {
    const char* name;
    const char* html;
    const char* markdown;
};

// Found by argument-dependent lookup, so gtest prints the case name instead of dumping the
// struct's bytes.
void PrintTo(const Golden& golden, std::ostream* os) { *os << golden.name; }

class MarkdownGolden : public testing::TestWithParam<Golden> {};

TEST_P(MarkdownGolden, Converts) { EXPECT_EQ(markdown(GetParam().html), GetParam().markdown); }

// Blank input gives empty output. Paragraphs end with a paragraph break, and headings and rules
// also begin with one. A hard break adds two spaces to any trailing source space, so "a <br>"
// becomes "a" plus three spaces and a line break. Inside a link the break stays as literal <br>.
// Quotations prefix each line with "> ", one per level. Markdown characters in text are not
// escaped.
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

// em, i, cite, q and dfn all become underscores, and var becomes three asterisks. Whitespace in
// pre collapses even inside a fence, and pre without code gets no fence. An abbreviation's title
// is appended in parentheses unless it is blank.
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

// Only http, https, mailto and ftp addresses are kept, with the scheme matched regardless of case.
// Relative, script and data addresses leave empty parentheses but keep their text. Link text is
// trimmed. An image ends with a paragraph break unless it sits inside a link.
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

// Every ordered item is numbered "1.". A nested list is indented four spaces, and a deeper level
// adds a tab. Text outside li elements is dropped. An item whose first child is a list gets no
// marker of its own.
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

// Each column is padded to its widest cell, and the dash rule appears only when there is a thead.
// A short row ends after its last cell. Widths are counted in characters rather than bytes, as
// charactersNotBytes fixes. Block content in a cell is joined with spaces on one line, and
// captions are dropped.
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

// The contents of script, style and comments disappear, while unknown elements keep their text. An
// unclosed script swallows everything after it, and template text is kept.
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

// A nested table is written inline in its outer cell, and the outer rows pad to its full width. A
// block inside a link splits the link, repeating the address on each piece.
INSTANTIATE_TEST_SUITE_P(
    NestedBlocks, MarkdownGolden,
    testing::Values(
        Golden{"nestedTable", "<table><tr><td>a<table><tr><td>b</td><td>c</td></tr><tr><td>dd</td></tr></table></td><td>x</td></tr><tr><td>y</td></tr></table>",
               "\n\n| a | b  | c | | dd | | x |\n| y                   |\n\n"},
        Golden{"nestedTablePage", "<table><tr><td>table><tr><th>h<table><tr><td>table><tr><th>h<table><tr><td>table><tr><th>h",
               "\n\n| table>                                                    |\n| h | table>                  | | h | table> | | h      | | |\n\n"},
        Golden{"headRuleInACell", "<table><tr><td><table><thead><tr><th>h</th></tr></thead><tr><td>longer</td></tr></table></td></tr><tr><td>z</td></tr></table>",
               "\n\n| | h      | | ------ | | longer | |\n| z                                |\n\n"},
        Golden{"quotationInACell", "<table><tr><td><blockquote><p>a</p><p>b</p></blockquote></td></tr></table>",
               "\n\n| > a >  b > |\n\n"},
        Golden{"tableInAQuotation", "<blockquote><table><thead><tr><th>a</th></tr></thead><tr><td>bb</td></tr></table></blockquote>",
               "\n> \n\n> | a  |\n> | -- |\n> | bb |\n> \n\n"},
        Golden{"quotationInALink", "<p><a href=\"https://e.com/\"> <blockquote><p>q</p></blockquote> </a></p>",
               "[](https://e.com/)\n\n> [q](https://e.com/)\n> \n\n[](https://e.com/)\n\n"},
        Golden{"quotationInALinkInAQuotation", "<blockquote><a href=\"https://e.com/\"><blockquote>x<br>y</blockquote></a></blockquote>",
               "\n> [> x<br>y](https://e.com/)\n\n"},
        Golden{"listInAQuotationInAList", "<ul><li>a<blockquote><ul><li>b</li></ul></blockquote></li></ul>",
               "\n- a\n> \n- b\n> \n\n"},
        Golden{"markThatJoinsInANestedCell", "<table><tr><td><table><tr><td>\xCC""\x81""x</td></tr></table></td></tr><tr><td>a</td></tr></table>",
               "\n\n| | \xCC""\x81""x | |\n| a     |\n\n"},
        Golden{"flagsInANestedCell", "<table><tr><td><table><tr><td>\xF0""\x9F""\x87""\xA6""\xF0""\x9F""\x87""\xA7""\xF0""\x9F""\x87""\xA8""</td></tr></table></td></tr><tr><td>a</td></tr></table>",
               "\n\n| | \xF0""\x9F""\x87""\xA6""\xF0""\x9F""\x87""\xA7""\xF0""\x9F""\x87""\xA8"" | |\n| a      |\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// This fixed text is what markdownConversionFailedText returns.
TEST(HTMLToMarkdownConverter, FallbackTextForFailedConversions) {
    EXPECT_EQ(markdownConversionFailedText(), "ERROR: Unable to convert HTML");
}

// The second and third constructor arguments replace the line break and the paragraph break
// everywhere, including before a heading and after the two spaces of a hard break.
TEST(HTMLToMarkdownConverter, UsesTheGivenBreaks) {
    HTMLToMarkdownConverter converter{"<h1>T</h1><p>a<br>b</p>", "\r\n", "\r\n\r\n"};
    EXPECT_EQ(converter.convert().value_or("<failed>"), "\r\n\r\n# T\r\n\r\na  \r\nb\r\n\r\n");
}

// Only the presence of each fragment is checked, not the layout, since repair of unclosed tags
// decides the exact nesting.
TEST(HTMLToMarkdownConverter, MalformedMarkupStillConverts) {
    auto result = markdown("<div><p>one<ul><li>two<li>three<table><tr><td>four<td>five</div></b></i><p>six");
    for (const char* expected : {"one", "- two", "- three", "| four | five", "six"}) {
        EXPECT_NE(result.find(expected), std::string::npos) << expected << " missing from " << result;
    }
}

// The surviving text must appear in the output, and no part of the hidden "steal" text may.
struct Hostile {
    const char* name;
    std::string html;
    const char* survivingText;
};

void PrintTo(const Hostile& hostile, std::ostream* os) { *os << hostile.name; }

// Reserving first avoids repeated reallocation for the megabyte-sized inputs built here.
std::string repeated(const std::string& text, int times) {
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

class HostileMarkup : public testing::TestWithParam<Hostile> {};

// Deep nesting must neither exhaust the stack nor take the parser's quadratic
// time, and code in the page must not turn into text on the way. Hostile
// markup costs less than a flat page of paragraphs as large as the largest
// here, a megabyte, and may cost a few times that; parsed without the
// nesting limit, the deepest cost a hundred to two hundred and seventy
// times as much.
TEST_P(HostileMarkup, ConvertsQuicklyWithoutScriptText) {
    // Each copy is 36 bytes, and 1048576 / 36 gives 29127 copies, or 1048572 bytes: about one
    // megabyte of ordinary paragraphs.
    const std::string flatPage = repeated("<p>Faster tabs and fewer clicks.</p>", 1024 * 1024 / 36);
    std::expected<std::string, HTMLToMarkdownError> result;
    // The same bound goes both to processorTimesInTurns and to the final comparison.
    constexpr double atMost = 4;
    const auto times = processorTimesInTurns([&] { result = HTMLToMarkdownConverter{GetParam().html}.convert(); },
                                             [&] { EXPECT_TRUE(HTMLToMarkdownConverter{flatPage}.convert()); }, atMost);

    // Checked after timing, so a failed conversion is still reported even though the measurement
    // has finished.
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->find(GetParam().survivingText), std::string::npos);
    // "steal" appears only inside script, style, textarea and title, so any occurrence means
    // raw-text content leaked into the output.
    EXPECT_EQ(result->find("steal"), std::string::npos);
    EXPECT_LT(times.work, atMost * times.reference) << times;
}

// The depths range from 600 to 100000. Several cases leave every element open, so the end of
// input, not a closing tag, has to unwind the nesting.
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

// A page of tables nested in header cells, each beside a row whose padding
// must match it: the Markdown doubles with every level.
std::string nestedTablePage(int levels) { return repeated("<table><tr><td>table><tr><th>h", levels); }

// The search resumes one byte past each match, so overlapping matches are counted too.
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct NestedTables {
    int levels;
    bool fitsTheLimit;
};

// result keeps the output of the last run. Every run converts the same input, so it matches the
// others.
std::chrono::nanoseconds quickestConversion(const std::string& html,
                                            std::expected<std::string, HTMLToMarkdownError>& result) {
    auto quickest = std::chrono::nanoseconds::max();
    // The quickest of a few runs is the one a busy machine disturbed least.
    for (int run = 0; run < 3; ++run) {
        auto started = std::chrono::steady_clock::now();
        result = HTMLToMarkdownConverter{html}.convert();
        quickest = std::min(quickest, std::chrono::nanoseconds(std::chrono::steady_clock::now() - started));
    }
    return quickest;
}

// On Linux ru_maxrss is in kilobytes. Because it is a peak, it never falls, so a difference
// between two readings bounds the growth between them.
long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// With the default limit, up to 16 levels convert and 24 or more must fail with outputTooLarge. A
// successful result contains "| table>" once per level.
TEST(HTMLToMarkdownConverter, NestedTablesTakeLinearTimeAndStayWithinTheLimit) {
    // At 160 levels the widths alone would outgrow any integer.
    const std::vector<NestedTables> cases{{4, true}, {8, true}, {16, true}, {24, false}, {48, false}, {160, false}};
    const auto peakBefore = peakResidentKilobytes();
    std::map<int, std::chrono::nanoseconds> times;
    for (const auto& [levels, fitsTheLimit] : cases) {
        SCOPED_TRACE(levels);
        std::expected<std::string, HTMLToMarkdownError> result;
        times[levels] = quickestConversion(nestedTablePage(levels), result);
        EXPECT_EQ(result.has_value(), fitsTheLimit);
        if (result) {
            // A default-constructed converter exposes the default maximumSize.
            EXPECT_LE(result->size(), HTMLToMarkdownConverter{}.maximumSize);
            EXPECT_EQ(occurrences(*result, "| table>"), levels);
        } else {
            EXPECT_EQ(result.error(), HTMLToMarkdownError::outputTooLarge());
        }
        EXPECT_LT(times[levels], std::chrono::seconds(2));
    }
    // Twice the markup, at most a few times the work; the doubling Markdown
    // is never written out.
    EXPECT_LT(times[48], 4 * times[24] + std::chrono::milliseconds(20));
    // The peak may grow by at most 64 MiB across all six cases.
    EXPECT_LT(peakResidentKilobytes() - peakBefore, 64 * 1024);
}

struct Oversized {
    const char* name;
    std::string html;
    std::size_t maximumSize;
};

void PrintTo(const Oversized& oversized, std::ostream* os) { *os << oversized.name; }

class OversizedMarkdown : public testing::TestWithParam<Oversized> {};

// The converter is reused after its failure, so convert must be callable again and must honour the
// new maximumSize.
TEST_P(OversizedMarkdown, EndsWithTheSizeError) {
    HTMLToMarkdownConverter converter{GetParam().html};
    converter.maximumSize = GetParam().maximumSize;
    auto result = converter.convert();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), HTMLToMarkdownError::outputTooLarge());
    EXPECT_EQ(errorCaseName(result.error()), "outputTooLarge");

    // The same markup within a limit large enough converts.
    converter.maximumSize = 64 * 1024 * 1024;
    EXPECT_TRUE(converter.convert().has_value());
}

// For example, longParagraph's 200 x's plus the paragraph break exceed its limit of 100 bytes. The
// other cases grow through padding, the head rule or repeated quotation marks.
INSTANTIATE_TEST_SUITE_P(
    Limits, OversizedMarkdown,
    testing::Values(Oversized{"longParagraph", "<p>" + std::string(200, 'x') + "</p>", 100},
                    Oversized{"tablePadding", nestedTablePage(12), 10000},
                    Oversized{"tableHeadRule", repeated("<table><thead><tr><th>table><tr><th>h", 12), 10000},
                    Oversized{"quotationMarks", repeated("<blockquote>", 300) + repeated("a<br>", 300), 100000},
                    Oversized{"quotationMarksInACell",
                              "<table><tr><td>" + repeated("<blockquote>", 300) + repeated("a<br>", 300), 100000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace navorel
