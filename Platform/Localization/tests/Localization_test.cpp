/*
 * Tests localization through its shared process-wide state. A key answers its English default and
 * is recorded with its comment; a loaded catalog then overrides it. A non-string entry falls back,
 * a malformed file is refused while the earlier catalog stays, and placeholders fill in order
 * without reading values. The first test clears the catalog and removes its file, so later tests
 * see defaults again.
 */
#include "Localization/Localization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using navorel::Localization;
using navorel::localized;

TEST(Localization, EnglishDefaultUntilACatalogTranslatesTheKey) {
    EXPECT_EQ(localized("intent.CloseTab.title", "Close Tab", "action title"), "Close Tab");
    EXPECT_EQ(Localization::knownKeys().at("intent.CloseTab.title").comment, "action title");

    const std::string path = ::testing::TempDir() + "catalog-de.json";
    // The temporary ofstream is flushed and closed at the end of this statement, before
    // loadCatalog reads the file.
    std::ofstream(path) << R"({"intent.CloseTab.title": "Tab schließen", "broken": 3})";
    ASSERT_TRUE(Localization::loadCatalog(path));
    EXPECT_EQ(localized("intent.CloseTab.title", "Close Tab"), "Tab schließen");
    EXPECT_EQ(localized("broken", "Fallback"), "Fallback");

    std::ofstream(path) << "{ not json";
    EXPECT_FALSE(Localization::loadCatalog(path));
    EXPECT_EQ(localized("intent.CloseTab.title", "Close Tab"), "Tab schließen") << "a bad file keeps the catalog";
    Localization::clearCatalog();
    std::remove(path.c_str());
}

// A value that holds a placeholder of its own (a file named "%@.desktop")
// is put in as it is, and the next value goes to the next placeholder.
TEST(Localization, PlaceholdersAreFilledInOrderAndNeverFromAValue) {
    struct Case {
        const char* pattern;
        std::vector<std::string> values;
        const char* filled;
    };
    const Case cases[] = {
        {"its desktop entry %@ runs %@", {"/apps/%@.desktop", "h7nocmd"}, "its desktop entry /apps/%@.desktop runs h7nocmd"},
        {"%@ and %@", {"one"}, "one and %@"},
        {"no placeholder", {"unused"}, "no placeholder"},
        {"%@%@", {"a", "b"}, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(navorel::withPlaceholdersFilled(c.pattern, c.values), c.filled);
    }
}
