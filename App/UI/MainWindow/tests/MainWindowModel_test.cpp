#include "MainWindow/ExternalLinkSection.h"
#include "MainWindow/MainWindowLinks.h"
#include "MainWindow/RootViewTabInfo.h"

#include "AppDetails/AppDetails.h"
#include "JSONExtensions/JSONDecoder.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
    for (const auto& c : cases) EXPECT_EQ(rootViewTabInfo(c.tab, c.granted), c.info) << rawValue(c.tab);
}

TEST(RootViewTabInfo, ANewSizeKeepsTheTopEdgeAndTheHorizontalCentre) {
    struct Case {
        QRect current;
        QSize target;
        QRect expected;
    };
    const std::vector<Case> cases{
        {{100, 50, 450, 508}, {620, 528}, {15, 50, 620, 528}},
        {{15, 50, 620, 528}, {620, 678}, {15, 50, 620, 678}},
        {{15, 50, 620, 678}, {620, 528}, {15, 50, 620, 528}},
        {{0, 0, 620, 528}, {450, 508}, {85, 0, 450, 508}},
    };
    for (const auto& c : cases) {
        const QRect frame = frameKeepingTopAndCentre(c.current, c.target);
        EXPECT_EQ(frame, c.expected);
        EXPECT_EQ(frame.top(), c.current.top());
        EXPECT_EQ(frame.center().x(), c.current.center().x());
    }
}

namespace {

// A bundle whose "LoomvaultLinks.json" is a file of the test's own, removed
// with the object.
struct LinksBundle {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("links-" + std::to_string(::getpid()));
    std::filesystem::path file = folder / "LoomvaultLinks.json";
    FakeBundle bundle;

    LinksBundle() {
        std::filesystem::create_directories(folder);
        bundle.resources = {{"LoomvaultLinks.json", file}};
    }
    ~LinksBundle() { std::filesystem::remove_all(folder); }
    void write(const std::string& text) const { std::ofstream(file, std::ios::trunc) << text; }
};

} // namespace

TEST(ExternalLinkSections, DecodingIsAllOrNothing) {
    struct Case {
        std::string what;
        std::string json;
        std::optional<std::size_t> sections; // none: undecodable
    };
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
    const LinksBundle links;
    const auto decode = [&] { return JSONDecoder::decode<std::vector<ExternalLinkSection>>("LoomvaultLinks.json", links.bundle); };
    for (const auto& c : cases) {
        links.write(c.json);
        const auto decoded = decode();
        ASSERT_EQ(decoded.has_value(), c.sections.has_value()) << c.what;
        if (decoded) {
            EXPECT_EQ(decoded->size(), *c.sections) << c.what;
        }
    }
    links.write(cases[0].json);
    const auto two = decode();
    EXPECT_EQ((*two)[0], (ExternalLinkSection{"A", {{"x", "https://a.example/x"}}}));
}

TEST(ExternalLinkSections, AMissingOrBrokenFileGivesNoSections) {
    const LinksBundle links;
    EXPECT_TRUE(loadBundledLinkSections(links.bundle).empty());
    links.write(R"([{"label":"A","links":[{"label":"x"}]}])");
    EXPECT_TRUE(loadBundledLinkSections(links.bundle).empty());
    links.write(R"([{"label":"A","links":[{"label":"x","url":"https://a.example"}]}])");
    EXPECT_EQ(loadBundledLinkSections(links.bundle).size(), 1u);

    // The shipped file decodes.
    FakeBundle shipped;
    shipped.resources = {{"LoomvaultLinks.json", std::filesystem::path(NAVOREL_TEST_SOURCE_DIR) / "resources/LoomvaultLinks.json"}};
    EXPECT_FALSE(loadBundledLinkSections(shipped).empty());
}

TEST(MainWindowLinks, EveryLinkCarriesTheIdentifierAsRefAfterItsOwnQuery) {
    const std::string ref = "ref=" + AppDetails::idString();
    const auto plain = localizedRefLink("ui.about.privacy", "Privacy Policy", "https://fernquill.com/privacy");
    EXPECT_EQ(plain.title, "Privacy Policy");
    EXPECT_EQ(plain.url, "https://fernquill.com/privacy?" + ref);
    const auto queried = verbatimRefLink("Bluesky", "https://fernquill.com/-bluesky?lang=en");
    EXPECT_EQ(queried.title, "Bluesky");
    EXPECT_EQ(queried.url, "https://fernquill.com/-bluesky?lang=en&" + ref);
}
