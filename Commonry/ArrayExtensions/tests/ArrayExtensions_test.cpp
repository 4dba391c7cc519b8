/*
 * Checks the list helpers against expected results: rebuiltByNewlines over a table of input and
 * output lists, then uniq, containsAll, joinedByNewlines and isNotEmpty, and mergeReplacingMatches
 * with an element type whose equality looks at one field only.
 */
#include "ArrayExtensions/ArrayExtensions.h"

#include <gtest/gtest.h>

using namespace navorel;
using Texts = std::vector<std::string>;

TEST(ArrayExtensions, RebuiltByNewlinesCutsAfterEachLineFeed) {
    // Each pair is an input list and the list rebuiltByNewlines must return; an empty input and a
    // list holding only an empty text both give an empty list.
    const std::vector<std::pair<Texts, Texts>> cases{
        {{"a\n", "b"}, {"a\n", "b"}},
        {{"a\n\nb"}, {"a\n", "\nb"}},
        {{"a", "b\n"}, {"ab\n"}},
        {{"one\ntwo\n", "three"}, {"one\n", "two\n", "three"}},
        {{"\n\n"}, {"\n\n"}},
        {{"é\n", "日本"}, {"é\n", "日本"}},
        {{}, {}},
        {{""}, {}},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(rebuiltByNewlines(input), expected) << ::testing::PrintToString(input);
}

TEST(ArrayExtensions, ListHelpers) {
    // uniq keeps the first occurrence of each value in its original order, so 3, 1, 3, 2, 1 gives
    // 3, 1, 2.
    EXPECT_EQ(uniq(std::vector<int>{3, 1, 3, 2, 1}), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(containsAll(std::vector<int>{1, 2}, {}));
    EXPECT_TRUE(containsAll(std::vector<int>{1, 2, 3}, {3, 1}));
    EXPECT_FALSE(containsAll(std::vector<int>{1, 2}, {1, 4}));
    EXPECT_EQ(joinedByNewlines({}), "");
    EXPECT_EQ(joinedByNewlines({"a"}), "a");
    EXPECT_EQ(joinedByNewlines({"a", "", "b"}), "a\n\nb");
    EXPECT_TRUE(isNotEmpty(std::vector<int>{0}));
    EXPECT_FALSE(isNotEmpty(std::vector<int>{}));
}

TEST(ArrayExtensions, MergeReplacingMatchesKeepsTheReceiversShape) {
    struct Item {
        int id;
        std::string label;
        // Equality compares only the id, so {3, "new"} matches {3, "old"} and the label shows
        // which element was taken.
        bool operator==(const Item& other) const { return id == other.id; }
    };
    const std::vector<Item> list{{1, "old"}, {2, "old"}, {3, "old"}};
    // Only the first match for id 3 replaces it, the unmatched id 9 is not appended, and the
    // result keeps the receiver's three elements.
    const auto merged = mergeReplacingMatches(list, {{3, "new"}, {9, "unmatched"}, {3, "second"}});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].label, "old");
    EXPECT_EQ(merged[2].label, "new");
}
