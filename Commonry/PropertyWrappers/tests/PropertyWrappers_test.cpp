/*
 * Tests the three property wrappers. Sorted must stay stably ordered by its key in either
 * direction after construction, modify and assignment. Lowercased must use full Unicode
 * lowercasing and compare and hash by its stored text. Trimmed must strip Unicode white space and
 * line breaks from both ends only, so equal trimmed texts compare and hash equal.
 */
#include "PropertyWrappers/Lowercased.h"
#include "PropertyWrappers/Sorted.h"
#include "PropertyWrappers/Trimmed.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace navorel;

namespace {
struct Record {
    int key;
    std::string name;
};

std::vector<std::string> names(const std::vector<Record>& records) {
    std::vector<std::string> result;
    for (const auto& r : records) result.push_back(r.name);
    return result;
}
} // namespace

TEST(Sorted, KeepsTheListStablySortedByItsKey) {
    // Two records share key 1, so "a1" before "a2" in both directions shows the sort is stable.
    const std::vector<Record> written{{3, "c"}, {1, "a1"}, {2, "b"}, {1, "a2"}};

    Sorted ascending(written, &Record::key, SortDirection::ascending);
    EXPECT_EQ(names(ascending.wrappedValue()), (std::vector<std::string>{"a1", "a2", "b", "c"}));
    Sorted descending(written, &Record::key, SortDirection::descending);
    EXPECT_EQ(names(descending.wrappedValue()), (std::vector<std::string>{"c", "b", "a1", "a2"}));

    // The appended record, with the lowest key, moves to the front once modify writes the list
    // back.
    ascending.modify([](std::vector<Record>& list) { list.push_back({0, "zero"}); });
    EXPECT_EQ(names(ascending.wrappedValue()), (std::vector<std::string>{"zero", "a1", "a2", "b", "c"}));

    // Assignment replaces the list and sorts it by the same key and direction as before.
    ascending = std::vector<Record>{{5, "x"}, {4, "y"}};
    EXPECT_EQ(names(ascending.wrappedValue()), (std::vector<std::string>{"y", "x"}));

    // The template arguments are spelled out because the deduction guide covers only member
    // pointers, not a lambda key.
    Sorted<Record, std::size_t> byNameLength({{0, "ccc"}, {0, "a"}, {0, "bb"}},
                                              [](const Record& r) { return r.name.size(); }, SortDirection::ascending);
    EXPECT_EQ(names(byNameLength.wrappedValue()), (std::vector<std::string>{"a", "bb", "ccc"}));
}

TEST(Lowercased, StoresEveryTextInLowerCase) {
    Lowercased identifier("Com.Apple.Safari");
    EXPECT_EQ(identifier.wrappedValue(), "com.apple.safari");
    // Assignment builds a new Lowercased through the const char* constructor, so it is lowercased
    // too.
    identifier = "ORG.Chromium.CHROMIUM";
    EXPECT_EQ(identifier.wrappedValue(), "org.chromium.chromium");
    // Full mapping, not the Turkish one: dotted capital I keeps its dot as a combining mark.
    EXPECT_EQ(Lowercased("İSTANBUL ΣΟΦΟΣ").wrappedValue(), "i̇stanbul σοφος");

    EXPECT_EQ(Lowercased("Com.Google.Chrome"), Lowercased("com.google.chrome"));
    // Both spellings store the same text, so the set keeps one element.
    std::unordered_set<Lowercased> identifiers{"Com.Brave.Browser", "com.brave.browser"};
    EXPECT_EQ(identifiers.size(), 1u);
}

TEST(Trimmed, StoresTextsWithoutSurroundingBlanks) {
    Trimmed text(" hello world\n");
    EXPECT_EQ(text.wrappedValue(), "hello world");
    // No-break space, tab and line separator all count as blanks, so the result is empty.
    text = "\u00A0\t \u2028";
    EXPECT_EQ(text.wrappedValue(), "");
    // Only the ends are trimmed; the double space inside stays.
    text.setWrappedValue("\r\n inner  space \r\n");
    EXPECT_EQ(text.wrappedValue(), "inner  space");
    EXPECT_EQ(Trimmed(" a "), Trimmed("a"));
    // Hashing uses the stored text, so values that compare equal also hash equal.
    EXPECT_EQ(std::hash<Trimmed>()(Trimmed(" a ")), std::hash<Trimmed>()(Trimmed("a")));
}
