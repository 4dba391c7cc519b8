/*
 * Tests the changelog pieces end to end. A table checks how HTML comments are stripped from
 * Markdown. Loading reads a fixture or temporary file, strips it, and checksums the result with
 * SHA-256. Missing files and invalid UTF-8 come back as errors. ChangelogSummary separates
 * identity from equality, and ChangelogPolicy turns a document, the last read checksum and the
 * launch context into a status plus a decision to present.
 */
#include "Vestibar/ChangelogDocument.h"

#include "support/Fixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace navorel;

namespace {
using navorel::testing::fixtures;

struct StrippingCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Makes gtest print only the case name, not the multi-line input and expected strings.
void PrintTo(const StrippingCase& c, std::ostream* os) { *os << c.name; }

class StrippingHTMLComments : public ::testing::TestWithParam<StrippingCase> {};

// Writes in binary mode so the bytes reach the file unchanged. The unnamed ofstream is closed, and
// so flushed, before the path is returned.
std::filesystem::path writeTemporary(const std::string& name, const std::string& bytes) {
    auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
} // namespace

// The rules shown by the table below: a line that holds only comments and blanks disappears with
// its line break. Blanks before a trailing comment go, and a comment within a line leaves a single
// blank. Blanks just after a comment that opens a line are kept. One backslash escapes the opener,
// while two backslashes only escape each other. An unterminated opener stays. "<!-->" does not
// close itself, and a dash followed by a combining accent is no closer.
TEST_P(StrippingHTMLComments, RemovesCommentsWithTheLinesAndBlanksThatOnlyHeldThem) {
    EXPECT_EQ(strippingHTMLComments(GetParam().input), GetParam().expected);
}

// The name generator uses each case's name as its test name, so names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, StrippingHTMLComments,
    ::testing::Values(
        StrippingCase{"NoComment", "# Notes\n- one\n", "# Notes\n- one\n"},
        StrippingCase{"LineOfOneComment", "a\n<!-- c -->\nb\n", "a\nb\n"},
        StrippingCase{"LineOfCommentsAndBlanks", "a\n  <!-- 1 --> <!-- 2 -->\t\nb", "a\nb"},
        StrippingCase{"LastLineWithoutBreak", "a\n<!-- c -->", "a\n"},
        StrippingCase{"CarriageReturnLineFeed", "a\r\n <!-- c --> \r\nb", "a\r\nb"},
        StrippingCase{"TrailingCommentWithBlanksAround", "Text <!-- c -->  \nNext", "Text\nNext"},
        StrippingCase{"MultiLineComment", "a\n  <!-- one\ntwo\nthree -->  \nb\n", "a\nb\n"},
        StrippingCase{"WithinLine", "Text <!-- c --> more", "Text more"},
        StrippingCase{"WithinLineNoBlankAfter", "Text <!-- c -->more", "Text more"},
        StrippingCase{"WithinLineNoBlanks", "Text<!-- c -->more", "Textmore"},
        StrippingCase{"RunOfTwoWithinLine", "A <!-- 1 --> <!-- 2 --> B", "A B"},
        StrippingCase{"TwoAroundText", "<!-- 1 -->x<!-- 2 -->", "x"},
        StrippingCase{"OpeningALine", "<!-- c --> Text", " Text"},
        StrippingCase{"IndentedOpeningALine", "  <!-- c --> Text", "   Text"},
        StrippingCase{"EscapedByOneBackslash", "a \\<!-- c --> b", "a \\<!-- c --> b"},
        StrippingCase{"TwoBackslashesEscapeNothing", "a \\\\<!-- c --> b", "a \\\\ b"},
        StrippingCase{"Unterminated", "Text <!-- unterminated", "Text <!-- unterminated"},
        StrippingCase{"OpenerNeverClosesItself", "a <!--> b --> c", "a c"},
        StrippingCase{"AccentedDashIsNoCloser", "x <!-- c -\u0301-> y", "x <!-- c -\u0301-> y"}),
    [](const ::testing::TestParamInfo<StrippingCase>& info) { return info.param.name; });

TEST(ChangelogDocument, LoadsTheFixtureStrippedAndChecksummed) {
    auto document = ChangelogDocument::load(fixtures / "Changelog-Production.md", "2.4", "What's New");
    ASSERT_TRUE(document.has_value()) << document.error().message();
    // The escaped opener in the fixture survives stripping, backslash included.
    EXPECT_EQ(document->markdown,
              "# What's New in 2.4\n\n- Tabs open faster.\n- Menu lookup handles \\<!-- literal markers.\n"
              "- Fixed a crash when typing.\n");
    EXPECT_EQ(document->checksum, "2b8b685fec387f3f1acb4729dcbca9f085f85198a7fb4338be8a9f4f4d99799f");
    // The summary carries the version and title passed to load, together with the computed
    // checksum.
    EXPECT_EQ(document->summary(), (ChangelogSummary{"2.4", "What's New", document->checksum}));
}

// Text with no comments is stored unchanged, so its checksum is the well-known SHA-256 of "abc".
TEST(ChangelogDocument, ChecksumOfTextWithoutCommentsIsTheSHA256OfItsBytes) {
    auto path = writeTemporary("vestibar-abc.md", "abc");
    auto document = ChangelogDocument::load(path, "1", "t");
    std::filesystem::remove(path);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->markdown, "abc");
    EXPECT_EQ(document->checksum, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ChangelogDocument, PassesOnReadFailuresAndRejectsInvalidUTF8) {
    auto missing = ChangelogDocument::load(fixtures / "nothing-here.md", "1", "t");
    ASSERT_FALSE(missing.has_value());
    // The error is compared against std::errc, so a read failure arrives as a system error code
    // rather than a document error.
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

    auto path = writeTemporary("vestibar-invalid.md", std::string("\xC3\x28", 2));
    auto invalid = ChangelogDocument::load(path, "1", "t");
    std::filesystem::remove(path);
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error(), ChangelogDocumentError::invalidUTF8);
}

TEST(ChangelogSummary, SameChecksumIsTheSameChangelogButNotAnEqualSummary) {
    const ChangelogSummary a{"2.4", "What's New", "abc"};
    const ChangelogSummary b{"2.4", "New in 2.4", "abc"};
    // The id depends on the checksum, while equality also compares version and title; copies hash
    // alike.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(std::hash<ChangelogSummary>{}(a), std::hash<ChangelogSummary>{}(ChangelogSummary{a}));
}

TEST(ChangelogPolicy, DecidesStatusAndPresentationPerLaunch) {
    const ChangelogDocument document{"2.4", "What's New", "text", "new"};
    const ChangelogPolicy policy;
    struct Case {
        std::optional<ChangelogDocument> document;
        std::optional<std::string> readChecksum;
        LaunchContext context;
        bool presentsOnRestoredLaunch;
        ChangelogEvaluation expected;
    };
    const auto unread = ChangelogStatus::unread(document.summary());
    // No document means unavailable. With no read checksum, or with one that matches, the status
    // is current and nothing is presented. A different checksum makes the status unread.
    // Presentation then follows the context: user-initiated launches always present, background
    // automation never does, and restored launches follow the flag.
    const Case cases[] = {
        {std::nullopt, "old", LaunchContext::userInitiated, true, {ChangelogStatus::unavailable(), false}},
        {document, std::nullopt, LaunchContext::userInitiated, true, {ChangelogStatus::current(), false}},
        {document, "new", LaunchContext::userInitiated, true, {ChangelogStatus::current(), false}},
        {document, "old", LaunchContext::userInitiated, false, {unread, true}},
        {document, "old", LaunchContext::backgroundAutomation, true, {unread, false}},
        {document, "old", LaunchContext::restored, true, {unread, true}},
        {document, "old", LaunchContext::restored, false, {unread, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.context)) + " read " + c.readChecksum.value_or("none"));
        EXPECT_EQ(policy.evaluate(c.document, c.readChecksum, c.context, c.presentsOnRestoredLaunch), c.expected);
    }
}
