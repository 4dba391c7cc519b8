#include "Localization/Localization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using navorel::Localization;
using navorel::localized;

TEST(Localization, EnglishDefaultUntilACatalogTranslatesTheKey) {
    EXPECT_EQ(localized("intent.CloseTab.title", "Close Tab", "action title"), "Close Tab");
    EXPECT_EQ(Localization::knownKeys().at("intent.CloseTab.title").comment, "action title");

    const std::string path = ::testing::TempDir() + "catalog-de.json";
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
