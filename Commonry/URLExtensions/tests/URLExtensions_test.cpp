/*
 * Table-driven checks that adding items appends after existing ones, encodes reserved characters,
 * respects fragments and empty queries, normalizes to NFC and leaves non-URLs alone. Also checks
 * query parsing and a round trip through both functions.
 */
#include "URLExtensions/URLExtensions.h"

#include <gtest/gtest.h>

using namespace navorel;
using Items = std::map<std::string, std::string>;

TEST(URLExtensions, AddingItemsKeepsTheExistingOnes) {
    struct Case {
        std::string url;
        Items items;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"https://example.com/navorel", {{"ref", "com.fernquill.navorel"}},
         "https://example.com/navorel?ref=com.fernquill.navorel"},
        {"https://example.com/a?ref=old", {{"ref", "new"}}, "https://example.com/a?ref=old&ref=new"},
        {"https://example.com/a?x=%20y&z", {}, "https://example.com/a?x=%20y&z"},
        {"https://example.com/a#part", {{"ref", "a b&c=d"}}, "https://example.com/a?ref=a%20b%26c%3Dd#part"},
        {"https://example.com/a?", {{"ref", "x"}}, "https://example.com/a?ref=x"},
        // A decomposed é (e + combining acute) goes out precomposed.
        {"mailto:help@example.com", {{"body", "e\u0301"}}, "mailto:help@example.com?body=%C3%A9"},
        {"not a url", {{"ref", "x"}}, "not a url"},
    };
    for (const auto& c : cases) EXPECT_EQ(addDictionaryAsQueryParameters(c.url, c.items), c.expected) << c.url;
}

TEST(URLExtensions, QueryParametersByName) {
    // `x` appears twice and the later 2 wins; "flag" without '=' maps to empty text; the '+' stays
    // a plus.
    EXPECT_EQ(queryParameters("https://example.com/a?x=1&flag&x=2&s=a%20b+c"),
              (Items{{"x", "2"}, {"flag", ""}, {"s", "a b+c"}}));
    EXPECT_EQ(queryParameters("https://example.com/a"), std::nullopt);
    EXPECT_EQ(queryParameters("not a url"), std::nullopt);
    const auto roundTrip =
        queryParameters(addDictionaryAsQueryParameters("https://example.com/?ref=1", {{"ref", "2"}, {"q", "a&b"}}));
    EXPECT_EQ(roundTrip, (Items{{"ref", "2"}, {"q", "a&b"}}));
}
