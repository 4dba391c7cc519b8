/*
 * Tests the parts that need no window: the per-tab info table, frame placement for a new size,
 * all-or-nothing decoding of link sections, loading from a file, and how ref is appended to link
 * URLs.
 */
#include "MainWindow/ExternalLinkSection.h"
#include "MainWindow/MainWindowLinks.h"
#include "MainWindow/RootViewTabInfo.h"

#include "AppDetails/AppDetails.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace navorel;

TEST(RootViewTabInfo, LabelsSymbolsAndSizesPerTab) {
    struct Case {
        RootViewTab tab;
        bool granted;
        RootViewTabInfo info;
    };
    const std::vector<Case> cases{
        {RootViewTab::home, false, {"Setup", "house", 620, 500}},
        {RootViewTab::home, true, {"Home", "house", 620, 500}},
        {RootViewTab::docsLinks, false, {"Docs", "book", 620, 650}},
        {RootViewTab::about, true, {"About", "info.circle", 620, 500}},
    };
    // rawValue names the tab of any failing case.
    for (const auto& c : cases) EXPECT_EQ(rootViewTabInfo(c.tab, c.granted), c.info) << rawValue(c.tab);
}

TEST(RootViewTabInfo, ANewSizeKeepsTheTopEdgeAndTheHorizontalCentre) {
    struct Case {
        QRect current;
        QSize target;
        QRect expected;
    };
    // Trace of the last row: dw = 450 − 620 = −170, and −170 / 2 = −85, so x = 0 + 85 = 85.
    const std::vector<Case> cases{
        {{100, 50, 450, 508}, {620, 528}, {15, 50, 620, 528}},
        {{15, 50, 620, 528}, {620, 678}, {15, 50, 620, 678}},
        {{15, 50, 620, 678}, {620, 528}, {15, 50, 620, 528}},
        {{0, 0, 620, 528}, {450, 508}, {85, 0, 450, 508}},
    };
    for (const auto& c : cases) {
        const QRect frame = frameKeepingTopAndCentre(c.current, c.target);
        EXPECT_EQ(frame, c.expected);
        // These checks state the two rules directly, in addition to the exact expected rectangles.
        EXPECT_EQ(frame.top(), c.current.top());
        EXPECT_EQ(frame.center().x(), c.current.center().x());
    }
}

TEST(ExternalLinkSections, DecodingIsAllOrNothing) {
    struct Case {
        std::string what;
        std::string json;
        std::optional<std::size_t> sections; // none: undecodable
    };
    // One bad link among good ones, a wrongly typed label, a missing links array, a top-level
    // object or broken JSON each makes the whole decode fail.
    const std::vector<Case> cases{
        {"two sections", R"([{"label":"A","links":[{"label":"x","url":"https://a.example/x"}]},{"label":"B","links":[]}])", 2},
        {"empty array", "[]", 0},
        {"other keys are ignored", R"([{"label":"A","links":[],"icon":"star"}])", 1},
        {"a link without url", R"([{"label":"A","links":[{"label":"x","url":"https://a.example"},{"label":"y"}]}])", std::nullopt},
        {"a label of another kind", R"([{"label":1,"links":[]}])", std::nullopt},
        {"links not an array", R"([{"label":"A","links":{}}])", std::nullopt},
        {"no links", R"([{"label":"A"}])", std::nullopt},
        {"top level object", R"({"label":"A","links":[]})", std::nullopt},
        {"not JSON", "[{", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeLinkSections(c.json);
        ASSERT_EQ(decoded.has_value(), c.sections.has_value()) << c.what;
        if (decoded) {
            EXPECT_EQ(decoded->size(), *c.sections) << c.what;
        }
    }
    // Checks the decoded contents of the first section, not just the count.
    const auto two = decodeLinkSections(cases[0].json);
    EXPECT_EQ((*two)[0], (ExternalLinkSection{"A", {{"x", "https://a.example/x"}}}));
}

TEST(ExternalLinkSections, AMissingOrBrokenFileGivesNoSections) {
    // The process ID in the folder name keeps parallel test runs apart.
    const auto folder = std::filesystem::temp_directory_path() / ("links-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "LoomvaultLinks.json";
    // The file does not exist yet, so this checks the missing-file case.
    EXPECT_TRUE(loadLinkSections(file).empty());
    // Each temporary ofstream truncates the file, so every write replaces the previous contents.
    std::ofstream(file) << R"([{"label":"A","links":[{"label":"x"}]}])";
    EXPECT_TRUE(loadLinkSections(file).empty());
    std::ofstream(file) << R"([{"label":"A","links":[{"label":"x","url":"https://a.example"}]}])";
    EXPECT_EQ(loadLinkSections(file).size(), 1u);
    std::filesystem::remove_all(folder);

    // The shipped file decodes.
    const auto shipped = loadLinkSections(std::filesystem::path(NAVOREL_TEST_SOURCE_DIR) / "resources/LoomvaultLinks.json");
    EXPECT_FALSE(shipped.empty());
}

// The ref is joined with "?" when the URL has no query and with "&" after an existing one.
TEST(MainWindowLinks, EveryLinkCarriesTheIdentifierAsRefAfterItsOwnQuery) {
    const std::string ref = "ref=" + AppDetails::idString();
    const auto plain = localizedRefLink("ui.about.privacy", "Privacy Policy", "https://fernquill.com/privacy");
    EXPECT_EQ(plain.title, "Privacy Policy");
    EXPECT_EQ(plain.url, "https://fernquill.com/privacy?" + ref);
    const auto queried = verbatimRefLink("Bluesky", "https://fernquill.com/-bluesky?lang=en");
    EXPECT_EQ(queried.title, "Bluesky");
    EXPECT_EQ(queried.url, "https://fernquill.com/-bluesky?lang=en&" + ref);
}
