/*
 * Checks how BrowserTabData and BrowserWindowData decode from JSON and encode back. Small builders
 * make a valid tab and window, and with and without copy them with a single key set, replaced or
 * erased, so each case changes one member. A failed decode carries a DecodeError whose kind and
 * dotted codingPath, such as activeTab.tabURL or tabsList[1].tabID, name the failing member. The
 * tests fix which keys are required, which take defaults when absent or null, that unknown keys
 * are ignored, and that the output of toJSON decodes back to the same encoding.
 */
#include "BrowserHandling/BrowserWindowData.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

namespace {
// Holds only the three members that the failure cases show to be required, so every optional
// member must come from its default.
json plainTab() {
    return json::parse(R"({"tabID": "812:2", "tabTitle": "Example", "tabURL": "https://example.com/"})");
}

// Nests the same tab as activeTab and twice in tabsList. activeTabID is accepted on input but is
// not written back by toJSON.
json window() {
    return json{{"activeTab", plainTab()}, {"activeTabID", "812:2"}, {"activeTabIndex", 2},
                {"windowID", "812"},       {"windowIndex", 1},       {"windowTitle", "Example"},
                {"tabsList", json::array({plainTab(), plainTab()})}};
}

// Takes value by copy and returns it, so calls nest, as in with(with(tab, "a", x), "b", y).
// Passing nullptr stores a JSON null; it does not remove the key.
json with(json value, const std::string& key, json member) {
    value[key] = std::move(member);
    return value;
}

// Works on its own copy, so the builder's output is never changed.
json without(json value, const std::string& key) {
    value.erase(key);
    return value;
}
} // namespace

// A missing key and an explicit null must decode the same way. Flags default to false, the
// selections to empty strings, and the two content members to nullopt.
TEST(BrowserTabData, OptionalKeysTakeTheirDefaultsWhenMissingOrNull) {
    json nulls = plainTab();
    for (const char* key : {"htmlContent", "isLoading", "isPrivate", "pageSelectionText", "pageSelectionHTML", "textContent"})
        nulls[key] = nullptr;
    for (const json& source : {plainTab(), nulls}) {
        auto tab = BrowserTabData::fromJSON(source);
        // gtest only evaluates the streamed message when the assertion fails, so error() is read
        // only when there is an error to read.
        ASSERT_TRUE(tab) << tab.error().description();
        EXPECT_EQ(tab->tabID, "812:2");
        EXPECT_EQ(tab->tabTitle, "Example");
        EXPECT_EQ(tab->tabURL, "https://example.com/");
        EXPECT_FALSE(tab->isLoading);
        EXPECT_FALSE(tab->isPrivate);
        EXPECT_EQ(tab->pageSelectionText, "");
        EXPECT_EQ(tab->pageSelectionHTML, "");
        EXPECT_EQ(tab->htmlContent, std::nullopt);
        EXPECT_EQ(tab->textContent, std::nullopt);
    }
}

// An empty string must stay an engaged optional, so that "no content" (nullopt) and "empty
// content" remain distinct after decoding.
TEST(BrowserTabData, EmptyContentIsPresentNotNone) {
    auto tab = BrowserTabData::fromJSON(with(with(plainTab(), "htmlContent", ""), "textContent", ""));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->htmlContent, std::optional<std::string>(""));
    EXPECT_EQ(tab->textContent, std::optional<std::string>(""));
}

// A missing required key gives keyNotFound and a null one gives valueNotFound. A wrong JSON type
// gives typeMismatch, even on optional keys: the string "false" and the number 0 are not taken as
// booleans. A top-level value that is not an object fails with an empty path.
TEST(BrowserTabData, FailsOnMissingNullOrMistypedMembers) {
    struct Case {
        json source;
        DecodeError::Kind kind;
        std::string path;
    };
    const std::vector<Case> cases{
        {without(plainTab(), "tabID"), DecodeError::Kind::keyNotFound, "tabID"},
        {without(plainTab(), "tabTitle"), DecodeError::Kind::keyNotFound, "tabTitle"},
        {without(plainTab(), "tabURL"), DecodeError::Kind::keyNotFound, "tabURL"},
        {with(plainTab(), "tabURL", nullptr), DecodeError::Kind::valueNotFound, "tabURL"},
        {with(plainTab(), "tabID", 812), DecodeError::Kind::typeMismatch, "tabID"},
        {with(plainTab(), "isLoading", "false"), DecodeError::Kind::typeMismatch, "isLoading"},
        {with(plainTab(), "isPrivate", 0), DecodeError::Kind::typeMismatch, "isPrivate"},
        {with(plainTab(), "htmlContent", json::array()), DecodeError::Kind::typeMismatch, "htmlContent"},
        {with(plainTab(), "pageSelectionText", false), DecodeError::Kind::typeMismatch, "pageSelectionText"},
        {json::array({plainTab()}), DecodeError::Kind::typeMismatch, ""},
        {json(nullptr), DecodeError::Kind::typeMismatch, ""},
    };
    for (const auto& c : cases) {
        auto tab = BrowserTabData::fromJSON(c.source);
        ASSERT_FALSE(tab) << c.source.dump();
        EXPECT_EQ(tab.error().kind, c.kind) << c.source.dump();
        EXPECT_EQ(tab.error().codingPath, c.path) << c.source.dump();
    }
}

// toJSON writes the flags and selection strings even at their defaults, but leaves out content
// that is nullopt. Re-encoding the decoded output must reproduce it exactly.
TEST(BrowserTabData, EncodesEveryFieldButNoneContent) {
    auto tab = BrowserTabData::fromJSON(with(with(plainTab(), "isLoading", true), "textContent", "Hi"));
    ASSERT_TRUE(tab);
    const json encoded = tab->toJSON();
    EXPECT_FALSE(encoded.contains("htmlContent"));
    EXPECT_EQ(encoded, json::parse(R"({"isLoading": true, "isPrivate": false, "pageSelectionText": "",
        "pageSelectionHTML": "", "tabID": "812:2", "tabTitle": "Example", "tabURL": "https://example.com/",
        "textContent": "Hi"})"));
    auto again = BrowserTabData::fromJSON(encoded);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toJSON(), encoded);
}

// activeTabID is the unknown key here and is dropped on encoding. The absent isVisible defaults to
// false, while the supplied isPrivate is kept.
TEST(BrowserWindowData, DecodesALibraryWindowIgnoringUnknownKeys) {
    auto decoded = BrowserWindowData::fromJSON(with(window(), "isPrivate", true));
    ASSERT_TRUE(decoded) << decoded.error().description();
    EXPECT_TRUE(decoded->isPrivate);
    EXPECT_FALSE(decoded->isVisible);
    EXPECT_EQ(decoded->activeTab.tabID, "812:2");
    EXPECT_EQ(decoded->activeTabIndex, 2);
    EXPECT_EQ(decoded->windowID, "812");
    EXPECT_EQ(decoded->windowIndex, 1);
    EXPECT_EQ(decoded->windowTitle, "Example");
    EXPECT_EQ(decoded->tabsList.size(), 2u);
    EXPECT_FALSE(decoded->toJSON().contains("activeTabID"));

    // An empty array is a valid tabsList; only a missing or null list fails.
    auto empty = BrowserWindowData::fromJSON(with(window(), "tabsList", json::array()));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->tabsList.empty());
}

// Errors inside a nested tab are prefixed with the member's path, and errors in list elements with
// their index. A fractional activeTabIndex and the largest unsigned 64-bit value for windowIndex
// are both rejected.
TEST(BrowserWindowData, FailsOnMissingNullOrMistypedMembers) {
    const std::vector<std::pair<json, std::string>> cases{
        {without(window(), "activeTab"), "activeTab"},
        {with(window(), "activeTab", ""), "activeTab"},
        {with(window(), "activeTab", without(plainTab(), "tabURL")), "activeTab.tabURL"},
        {with(window(), "activeTabIndex", "2"), "activeTabIndex"},
        {with(window(), "activeTabIndex", 2.5), "activeTabIndex"},
        {with(window(), "windowIndex", "1"), "windowIndex"},
        {with(window(), "windowIndex", 18446744073709551615ULL), "windowIndex"},
        {without(window(), "windowID"), "windowID"},
        {with(window(), "windowID", 812), "windowID"},
        {without(window(), "windowTitle"), "windowTitle"},
        {without(window(), "tabsList"), "tabsList"},
        {with(window(), "tabsList", nullptr), "tabsList"},
        {with(window(), "tabsList", json::array({plainTab(), without(plainTab(), "tabID")})), "tabsList[1].tabID"},
        {with(window(), "isVisible", "yes"), "isVisible"},
        {json(nullptr), ""},
    };
    for (const auto& [source, path] : cases) {
        auto decoded = BrowserWindowData::fromJSON(source);
        ASSERT_FALSE(decoded) << source.dump();
        EXPECT_EQ(decoded.error().codingPath, path) << source.dump();
    }
}

// A true isVisible and the numeric activeTabIndex must survive encoding, and the encoding must be
// a fixed point of decode then encode.
TEST(BrowserWindowData, RoundTripsThroughItsEncoding) {
    auto decoded = BrowserWindowData::fromJSON(with(window(), "isVisible", true));
    ASSERT_TRUE(decoded);
    const json encoded = decoded->toJSON();
    EXPECT_EQ(encoded["activeTabIndex"], 2);
    EXPECT_TRUE(encoded["isVisible"].get<bool>());
    auto again = BrowserWindowData::fromJSON(encoded);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toJSON(), encoded);
    // nlohmann's own conversion uses the same encoding.
    EXPECT_EQ(json(*decoded), encoded);
}
