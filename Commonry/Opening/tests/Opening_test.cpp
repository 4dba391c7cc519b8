/*
 * Tests Opening against a FakeWorkspace that records each URL handed to it, with failure lines
 * collected in errorLines and the system version fixed at 6.5.0. The tests cover how "ref" is
 * appended, which links are refused and logged, the exact layout of the feedback body, and how the
 * mailto URL is percent-encoded and decodes back to the same subject, body and ref.
 */
#include "Opening/Opening.h"

#include "AppDetails/AppDetails.h"
#include "Dependencies/DependencyValues.h"
#include "DesktopServices/OperatingSystemVersion.h"
#include "URLExtensions/URLExtensions.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {

class OpeningTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    std::vector<std::string> errorLines;
    // errorLines is declared first, so it is constructed before the sink that appends to it
    // through `this`.
    DependencyOverride<OpeningLogKey> logOverride{[this](std::string_view line) { errorLines.emplace_back(line); }};
    // Fixes the system line of every feedback body at "Linux 6.5.0".
    DependencyOverride<OperatingSystemVersionKey> versionOverride{[] { return OperatingSystemVersion{6, 5, 0}; }};
};

} // namespace

TEST_F(OpeningTest, RefIsAppendedAfterTheItemsTheLinkAlreadyHas) {
    struct Case {
        std::string url;
        std::string ref;
        std::string opened;
    };
    // The cases cover an existing item, a duplicate "ref", an empty ref giving "ref=", and a
    // fragment that stays after the new query with space and '&' encoded.
    const std::vector<Case> cases{
        {"https://fernquill.com/help?topic=tabs", "com.fernquill.navorel",
         "https://fernquill.com/help?topic=tabs&ref=com.fernquill.navorel"},
        {"https://fernquill.com/?ref=menu", "app", "https://fernquill.com/?ref=menu&ref=app"},
        {"shortcuts://", "", "shortcuts://?ref="},
        {"https://fernquill.com/docs#keys", "a b&c", "https://fernquill.com/docs?ref=a%20b%26c#keys"},
    };
    // All cases open before comparing, so the check covers both the results and their order.
    for (const auto& c : cases) Opening::openURL(c.url, c.ref);
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.opened);
    EXPECT_EQ(workspace->openedURLs(), expected);
    EXPECT_TRUE(errorLines.empty());
}

TEST_F(OpeningTest, UnparsableOrUnexpectedLinksOpenNothingAndLogOneLineEach) {
    // These fail to parse, lack a scheme, or use a scheme outside the allowed four.
    const std::vector<std::string> refused{"not a url", "file:///etc/passwd", "javascript:alert(1)",
                                           "x-custom-handler://run", "--help"};
    for (const auto& url : refused) Opening::openURL(url, "ref");
    EXPECT_TRUE(workspace->openedURLs().empty());
    // Exactly one line per refused URL, none merged or skipped.
    ASSERT_EQ(errorLines.size(), refused.size());
    EXPECT_EQ(errorLines[0], "Unable to open URL not a url");
}

TEST_F(OpeningTest, OpenURLWithoutRefTagsTheApplicationIdentifier) {
    Opening::openURL("https://fernquill.com/");
    EXPECT_EQ(workspace->openedURLs(), std::vector<std::string>{"https://fernquill.com/?ref=" + AppDetails::idString()});
}

TEST_F(OpeningTest, FeedbackBodyKeepsRoomAboveAndTheMarkedDetailsBelow) {
    const std::string identity = AppDetails::name() + " " + AppDetails::versionWithBuild();
    EXPECT_EQ(Opening::feedbackBody("Opted to not save diagnostic report"),
              "\n\n\n------\n" + identity + "\nLinux 6.5.0\nOpted to not save diagnostic report"
              "\n\n↑↑↑ Please leave this part in, thanks!\n------");
    // With empty metadata, the trailing newline after the system line is trimmed away.
    EXPECT_EQ(Opening::feedbackBody(""),
              "\n\n\n------\n" + identity + "\nLinux 6.5.0\n\n↑↑↑ Please leave this part in, thanks!\n------");
    EXPECT_EQ(Opening::feedbackSubject(), AppDetails::name() + " feedback");
}

TEST_F(OpeningTest, FeedbackMailIsAPercentEncodedMailtoLinkWithRef) {
    Opening::openMail("Diagnostics report failed to generate & more=1?");
    const auto opened = workspace->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    const auto& url = opened[0];
    EXPECT_TRUE(url.starts_with("mailto:hello@fernquill.com?")) << url;
    EXPECT_TRUE(url.ends_with("&ref=" + AppDetails::idString())) << url;
    // Nothing that would end an item or the address early stays raw.
    const auto query = url.substr(url.find('?') + 1);
    EXPECT_EQ(query.find(' '), std::string::npos);
    EXPECT_EQ(query.find('\n'), std::string::npos);
    // Newlines are percent-encoded, so the body keeps its layout inside a single URL.
    EXPECT_NE(query.find("%0A%0A%0A------%0A"), std::string::npos);
    EXPECT_NE(query.find("%E2%86%91%E2%86%91%E2%86%91%20Please"), std::string::npos);
    // '&', '=' and '?' in the metadata are escaped, so they cannot split or end a query item.
    EXPECT_NE(query.find("generate%20%26%20more%3D1%3F"), std::string::npos);

    // Decoding the items must give back exactly the subject, body and ref that went in.
    const auto items = queryParameters(url);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->at("subject"), Opening::feedbackSubject());
    EXPECT_EQ(items->at("body"), Opening::feedbackBody("Diagnostics report failed to generate & more=1?"));
    EXPECT_EQ(items->at("ref"), AppDetails::idString());
    // The subject carries only the name; the version appears only in the body.
    EXPECT_EQ(Opening::feedbackSubject().find(AppDetails::version()), std::string::npos);
}
