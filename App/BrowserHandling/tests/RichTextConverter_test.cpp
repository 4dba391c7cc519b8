/*
 * Tests convertHTMLToRTF and makeSelectionRichTextFile. Every plain-text case must produce a
 * document that starts with the RTF header, has balanced braces, uses only 7-bit bytes, and reads
 * back through rtfPlainText to the expected text. Other tests search for the control groups
 * written for formatting and links. They check that invalid UTF-8 and oversized output give no
 * document and log a notice, captured by loggedLines. A final check times nested tables against a
 * page half as deep.
 */
#include "BrowserHandling/RichTextConverter.h"

#include "support/RTFPlainText.h"
#include "TestSupport/LoggedLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace navorel {
namespace {

using testing_support::rtfPlainText;
using navorel::testing::loggedLines;

// Records a failure when there is no document and returns an empty string, so the caller's checks
// still run.
std::string rtf(const std::string& html) {
    auto document = convertHTMLToRTF(html);
    EXPECT_TRUE(document.has_value());
    return document.value_or("");
}

// Braces that are not escaped must pair up, or readers reject the document.
bool hasBalancedGroups(std::string_view document) {
    int depth = 0;
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (document[i] == '\\') {
            ++i;
        } else if (document[i] == '{') {
            ++depth;
        } else if (document[i] == '}' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

// Any byte of 0x80 or above fails, so non-ASCII text must appear only as escapes.
bool isPlainASCII(std::string_view document) {
    for (unsigned char c : document) {
        if (c >= 0x80) return false;
    }
    return true;
}

struct TextCase {
    const char* name;
    const char* html;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class RichTextPlainText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RichTextPlainText, SurvivesInAValidDocument) {
    auto document = rtf(GetParam().html);
    EXPECT_TRUE(document.starts_with("{\\rtf1"));
    EXPECT_TRUE(hasBalancedGroups(document)) << document;
    EXPECT_TRUE(isPlainASCII(document)) << document;
    EXPECT_EQ(rtfPlainText(document), GetParam().text) << document;
}

// Literal braces and backslashes survive as text. Whitespace collapses except in pre. List items
// get a marker and numbers continue from start, and numbering goes past 2147483647 without
// wrapping. Table cells are separated by tabs and each row ends a line. Script, style, comments
// and template are left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextPlainText,
    ::testing::Values(
        TextCase{"emptySelection", "", ""},
        TextCase{"specialCharacters", "<p>a {b} c\\d \\par}{</p>", "a {b} c\\d \\par}{\n"},
        TextCase{"nonASCII", "<p>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 &nbsp;</p>",
                 "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0\n"},
        TextCase{"whiteSpaceCollapses", "<p>  a \n\t b  </p>\n<p> c</p>", "a b\nc\n"},
        TextCase{"preformattedKeepsLines", "<pre>a\n  b\tc</pre>", "a\n  b\tc\n"},
        TextCase{"lineBreak", "<p>a<br>b</p>", "a\nb\n"},
        TextCase{"headingAndParagraphs", "<h1>Title</h1><p>One</p><div>Two</div>", "Title\nOne\nTwo\n"},
        TextCase{"lists", "<ul><li>a</li><li>b<ol start=\"3\"><li>c</li><li>d</li></ol></li></ul>",
                 "\xE2\x80\xA2 a\n\xE2\x80\xA2 b\n3. c\n4. d\n"},
        TextCase{"numberingPastTheLargestStart", "<ol start=\"2147483647\"><li>a</li><li>b</li></ol>",
                 "2147483647. a\n2147483648. b\n"},
        TextCase{"tableRows",
                 "<table>\n<tr> <th> x </th>\n<th>y</th> </tr>\n<tr><td>1</td> <td>2</td></tr>\n</table>",
                 "x\ty\n1\t2\n"},
        TextCase{"linkKeepsItsText", "<p>see <a href=\"https://e.com/?a=1&amp;b={x}\">the <b>site</b></a>.</p>",
                 "see the site.\n"},
        TextCase{"hiddenContentLeftOut",
                 "<p>a<script>steal()</script><style>p{}</style><!-- c --><template>t</template>b</p>", "ab\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each expected group is searched for as an exact substring, so an added or reordered control word
// inside a group breaks the match. The h2 heading is bold at \fs36.
TEST(RichTextConverter, FormattingBecomesRunAttributes) {
    auto document = rtf("<h2>Head</h2><p><b>bold</b> <i>it</i> <u>under</u> <s>gone</s> <code>x</code>"
                        " H<sub>2</sub>O x<sup>2</sup></p>");
    for (const char* expected : {"{\\b\\fs36 Head}", "{\\b bold}", "{\\i it}", "{\\ul under}", "{\\strike gone}",
                                 "{\\f1 x}", "{\\sub 2}", "{\\super 2}"}) {
        EXPECT_NE(document.find(expected), std::string::npos) << expected << " missing from " << document;
    }
}

TEST(RichTextConverter, FollowableLinksBecomeOneFieldWithASafeAddress) {
    auto document = rtf("<a href='https://e.com/a b\"}{\\'>one <b>two</b></a> <a href='javascript:steal()'>js</a>"
                        " <a href='/relative'>rel</a>");
    EXPECT_NE(document.find("{\\field{\\*\\fldinst{HYPERLINK \"https://e.com/a%20b%22%7D%7B%5C\"}}{\\fldrslt "
                            "{\\ul\\cf1 one }{\\b\\ul\\cf1 two}}}"),
              std::string::npos)
        << document;
    EXPECT_EQ(document.find("javascript"), std::string::npos);
    EXPECT_EQ(document.find("relative"), std::string::npos);
    EXPECT_EQ(rtfPlainText(document), "one two js rel\n");
}

// The test name says the input holds invalid UTF-8. The converter must return nullopt and log the
// notice line, and makeSelectionRichTextFile must also fail on bad input.
TEST(RichTextConverter, InvalidUTF8GivesNothingAndSaysWhy) {
    std::optional<std::string> document;
    const auto logged = loggedLines([&] { document = convertHTMLToRTF("<p>\xC3\x28</p>"); });
    EXPECT_FALSE(document.has_value());
    EXPECT_TRUE(logged.ends_with(" notice RichTextConverter: Failed to convert HTML string to data\n")) << logged;
    EXPECT_FALSE(makeSelectionRichTextFile("\xFF").has_value());
}

// 100000 unclosed div and b pairs must convert without exhausting the stack, and the script text
// must still be dropped.
TEST(RichTextConverter, DeepNestingConverts) {
    std::string html;
    for (int i = 0; i < 100000; ++i) html += "<div><b>";
    html += "deep<script>steal()</script>";
    auto document = rtf(html);
    EXPECT_TRUE(hasBalancedGroups(document));
    EXPECT_EQ(rtfPlainText(document), "deep\n");
}

std::chrono::nanoseconds quickestRichText(const std::string& html, std::optional<std::string>& document) {
    auto quickest = std::chrono::nanoseconds::max();
    for (int run = 0; run < 3; ++run) {
        auto started = std::chrono::steady_clock::now();
        document = convertHTMLToRTF(html);
        quickest = std::min(quickest, std::chrono::nanoseconds(std::chrono::steady_clock::now() - started));
    }
    return quickest;
}

// At 48 levels the document must stay under twice the 24-level size plus 1 KiB, so output grows
// linearly rather than doubling the way the Markdown padding does.
TEST(RichTextConverter, NestedTablesTakeLinearTime) {
    auto page = [](int levels) {
        std::string html;
        for (int i = 0; i < levels; ++i) html += "<table><tr><td>table><tr><th>h";
        return html;
    };
    std::optional<std::string> shallow;
    std::optional<std::string> deep;
    auto shallowTime = quickestRichText(page(24), shallow);
    auto deepTime = quickestRichText(page(48), deep);
    ASSERT_TRUE(shallow.has_value() && deep.has_value());
    EXPECT_TRUE(hasBalancedGroups(*deep));
    EXPECT_LT(deep->size(), 2 * shallow->size() + 1024);
    EXPECT_LT(deepTime, 4 * shallowTime + std::chrono::milliseconds(20));
}

struct OversizedCase {
    const char* name;
    std::string html;
    std::size_t maximumSize;
};

void PrintTo(const OversizedCase& c, std::ostream* os) { *os << c.name; }

class OversizedRichText : public ::testing::TestWithParam<OversizedCase> {};

// Said in the log's own format, with its time and component.
TEST_P(OversizedRichText, GivesNothingAndSaysWhy) {
    // The notice must name the limit in bytes, taken from the case's maximumSize.
    std::optional<std::string> document;
    const auto logged = loggedLines(
        [&] { document = convertHTMLToRTF(GetParam().html, GetParam().maximumSize); });
    EXPECT_FALSE(document.has_value());
    EXPECT_TRUE(logged.ends_with(" notice RichTextConverter: Error converting HTML to rich text: the document would be "
                                 "larger than " +
                                 std::to_string(GetParam().maximumSize) + " bytes\n"))
        << logged;
}

// For example, 2000 x's cannot fit in 1000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Limits, OversizedRichText,
    ::testing::Values(OversizedCase{"longParagraph", "<p>" + std::string(2000, 'x') + "</p>", 1000},
                    // The address comes again in every paragraph the link spans.
                    OversizedCase{"linkAcrossParagraphs",
                                  "<a href=\"https://e.com/" + std::string(10000, 'x') + "\">" + [] {
                                      std::string paragraphs;
                                      for (int i = 0; i < 200; ++i) paragraphs += "<p>x</p>";
                                      return paragraphs;
                                  }(),
                                  1024 * 1024}),
    [](const auto& info) { return std::string(info.param.name); });

// The file's data must equal a direct conversion of the same HTML, and it carries a fixed filename
// and type identifier.
TEST(RichTextConverter, SelectionFileCarriesTheDocumentAsRTF) {
    auto file = makeSelectionRichTextFile("<p>x</p>");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->data, convertHTMLToRTF("<p>x</p>"));
    EXPECT_EQ(file->filename, "selection.rtf");
    EXPECT_EQ(file->typeIdentifier, "public.rtf");
}

} // namespace
} // namespace navorel
