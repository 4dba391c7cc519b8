/*
 * Checks how launch contexts and presentation styles map to raw texts and to JSON, that the
 * configuration records compare every field, and that the changelog document is found in a
 * resources directory. Raw-value lookup is exact and case-sensitive. JSON decoding reports unknown
 * texts as corrupted data and non-text values as a type mismatch.
 */
#include "Vestibar/VestibarConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace navorel;

TEST(LaunchContext, RawValuesMatchExactlyAndCaseSensitively) {
    EXPECT_EQ(fromRawValue<LaunchContext>("restored"), LaunchContext::restored);
    EXPECT_EQ(fromRawValue<LaunchContext>("userInitiated"), LaunchContext::userInitiated);
    // A capitalised spelling does not match, so lookup does no case folding.
    EXPECT_EQ(fromRawValue<LaunchContext>("Restored"), std::nullopt);
    // Empty text matches no context and gives an empty optional rather than a default.
    EXPECT_EQ(fromRawValue<LaunchContext>(""), std::nullopt);
    EXPECT_EQ(rawValue(LaunchContext::backgroundAutomation), "backgroundAutomation");
    EXPECT_EQ(fromRawValue<ApplicationPresentationStyle>("mostlyHeadless"), ApplicationPresentationStyle::mostlyHeadless);
}

TEST(LaunchContext, CodesAsItsRawTextAndRejectsUnknownTexts) {
    EXPECT_EQ(decodeJSONValue<LaunchContext>(nlohmann::json("backgroundAutomation")), LaunchContext::backgroundAutomation);
    // A text that is only the start of a known value is still unknown, so the match is not by
    // prefix.
    EXPECT_EQ(decodeJSONValue<LaunchContext>(nlohmann::json("background")).error().kind,
              DecodeError::Kind::dataCorrupted);
    EXPECT_EQ(decodeJSONValue<LaunchContext>(nlohmann::json(1)).error().kind, DecodeError::Kind::typeMismatch);
    EXPECT_EQ(encodeJSON(ApplicationPresentationStyle::menuBar).dump(), "\"menuBar\"");
    // Encoding and then decoding gives back the same style.
    EXPECT_EQ(decodeJSONValue<ApplicationPresentationStyle>(encodeJSON(ApplicationPresentationStyle::standardWindow)),
              ApplicationPresentationStyle::standardWindow);
}

TEST(ChangelogConfiguration, EqualityComparesEveryField) {
    // The base has no full release notes URL and does not present on a restored launch; each copy
    // below changes one of those two fields.
    const ChangelogConfiguration base{"/res/Changelog-Production.md", "2.4", "What's New", std::nullopt, false};
    auto withNotes = base;
    withNotes.fullReleaseNotesURL = "https://example.com/releases";
    auto restoring = base;
    restoring.presentsOnRestoredLaunch = true;
    EXPECT_NE(base, withNotes);
    EXPECT_NE(base, restoring);
    EXPECT_EQ(base, (ChangelogConfiguration{"/res/Changelog-Production.md", "2.4", "What's New", std::nullopt, false}));

    const AppIdentity app{"Navorel", "com.fernquill.navorel", "2.4", "240"};
    auto rebuilt = app;
    rebuilt.buildVersion = "241";
    EXPECT_NE(app, rebuilt);
}

TEST(ChangelogDocumentURL, FindsTheShippedChangelogAmongTheResources) {
    // The fixture path relies on NAVOREL_TEST_SOURCE_DIR being a string literal, since it is
    // joined to the suffix by adjacent-literal concatenation.
    const std::filesystem::path fixtures = NAVOREL_TEST_SOURCE_DIR "/tests/fixtures";
    EXPECT_EQ(changelogDocumentURL(fixtures), fixtures / "Changelog-Production.md");
    // A directory that does not exist yields an empty optional rather than an error.
    EXPECT_EQ(changelogDocumentURL(fixtures / "missing"), std::nullopt);
}
