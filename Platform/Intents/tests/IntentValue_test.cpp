#include "Intents/IntentValue.h"
#include "Localization/Localization.h"
#include "support/Base64Samples.h"
#include "support/SampleIntents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace navorel;
using nlohmann::json;

namespace {

sample::Tab exampleTab() {
    return {{"com.google.chrome", "Google Chrome"}, "Example Domain", std::nullopt, {"a", "b"}, "com.google.chrome:1539"};
}

} // namespace

TEST(AppEnumValues, TravelAsRawValuesAndUnknownRawValuesNameNoCase) {
    using Traits = IntentValueTraits<sample::Selection>;
    EXPECT_EQ(Traits::encode(sample::Selection::specific), "specific");
    EXPECT_EQ(Traits::decode("front").value(), sample::Selection::front);
    EXPECT_FALSE(appEnumFromRawValue<sample::Selection>("Front"));
    EXPECT_FALSE(Traits::decode("Front").has_value());
    EXPECT_FALSE(Traits::decode(0).has_value());
}

TEST(AppEntityValues, EncodeTypeIdentifierDisplayTitleAndEveryField) {
    const json encoded = IntentValueTraits<sample::Tab>::encode(exampleTab());
    EXPECT_EQ(encoded["type"], "SampleTab");
    EXPECT_EQ(encoded["id"], "1539");
    EXPECT_EQ(encoded["displayTitle"], "Example Domain [Google Chrome]");
    EXPECT_EQ(encoded["target"]["type"], "SampleTarget");
    EXPECT_EQ(encoded["target"]["name"], "Google Chrome");
    EXPECT_TRUE(encoded["note"].is_null());
    EXPECT_EQ(encoded["tags"], json({"a", "b"}));

    auto decoded = IntentValueTraits<sample::Tab>::decode(encoded);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, exampleTab());
}

TEST(AppEntityValues, QueryableEntitiesResolveFromTheirIdentifierTransientOnesDoNot) {
    auto chrome = IntentValueTraits<sample::Target>::decode("com.google.chrome");
    ASSERT_TRUE(chrome);
    EXPECT_EQ(chrome->name(), "Google Chrome");

    auto unknown = IntentValueTraits<sample::Target>::decode("com.example.none");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("com.example.none"), std::string::npos);

    EXPECT_FALSE(IntentValueTraits<sample::Tab>::decode("1539").has_value());
}

TEST(AppEntityValues, DecodingRejectsWrongShapes) {
    json missingTitle = IntentValueTraits<sample::Tab>::encode(exampleTab());
    missingTitle.erase("title");
    json wrongType = IntentValueTraits<sample::Tab>::encode(exampleTab());
    wrongType["type"] = "SampleTarget";
    json badTag = IntentValueTraits<sample::Tab>::encode(exampleTab());
    badTag["tags"] = json::array({"a", 2});
    json noteLeftOut = IntentValueTraits<sample::Tab>::encode(exampleTab());
    noteLeftOut.erase("note");

    auto error = [](const json& value) {
        auto decoded = IntentValueTraits<sample::Tab>::decode(value);
        return decoded ? std::string() : decoded.error();
    };
    EXPECT_NE(error(missingTitle).find("\"title\""), std::string::npos);
    EXPECT_NE(error(wrongType).find("SampleTarget"), std::string::npos);
    EXPECT_NE(error(badTag).find("item 1"), std::string::npos);
    EXPECT_EQ(error(noteLeftOut), "");
}

TEST(ScalarValues, KindsAreCheckedStrictly) {
    EXPECT_FALSE(IntentValueTraits<std::int64_t>::decode(1.5).has_value());
    EXPECT_FALSE(IntentValueTraits<std::int64_t>::decode(json(18446744073709551615ull)).has_value());
    EXPECT_EQ(IntentValueTraits<std::int64_t>::decode(-3).value(), -3);
    EXPECT_FALSE(IntentValueTraits<bool>::decode("true").has_value());
    EXPECT_FALSE(IntentValueTraits<std::string>::decode(nullptr).has_value());
    EXPECT_EQ(IntentValueTraits<double>::decode(2).value(), 2.0);
}

TEST(IntentFiles, RoundTripAnyBytesThroughBase64) {
    for (std::string bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                              std::string("\0\xff\n{\"k\":1}", 10)}) {
        IntentFile file{"selection.rtfd", "com.apple.rtfd", bytes};
        auto decoded = IntentFile::fromJSON(file.toJSON());
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, file);
    }
    EXPECT_FALSE(IntentFile::fromJSON({{"name", "x"}, {"typeIdentifier", "public.json"}, {"data", "@@@@"}}));
    EXPECT_FALSE(IntentFile::fromJSON({{"name", "x"}, {"data", ""}}));
}

TEST(IntentFiles, TakeOnlyWellFormedBase64Data) {
    const auto file = [](const std::string& data) {
        return json{{"type", "IntentFile"}, {"name", "a.json"}, {"typeIdentifier", "public.json"}, {"data", data}};
    };
    for (const auto& sample : malformedBase64Samples()) {
        const auto decoded = IntentFile::fromJSON(file(sample.text));
        ASSERT_FALSE(decoded) << sample.label;
        EXPECT_EQ(decoded.error(), "a file's \"data\" is not base64") << sample.label;
    }
    for (const auto& sample : wellFormedBase64Samples()) {
        const auto decoded = IntentFile::fromJSON(file(sample.text));
        ASSERT_TRUE(decoded) << sample.label;
        EXPECT_EQ(decoded->data, sample.bytes) << sample.label;
    }
}

TEST(IntentFiles, TypeIdentifiersFollowTheNameExtension) {
    EXPECT_EQ(typeIdentifierForFilename("fields.JSON"), "public.json");
    EXPECT_EQ(typeIdentifierForFilename("/tmp/page.html"), "public.html");
    EXPECT_EQ(typeIdentifierForFilename("archive"), "public.data");
}

TEST(LocalizedTexts, FillPlaceholdersInTheLoadedLanguageAndLeaveVerbatimTextsAlone) {
    const auto catalogPath = std::filesystem::temp_directory_path() / "navorel-intents-catalog.json";
    {
        std::ofstream(catalogPath) << R"({"entity.browser.displayTitle": "[%@] %@", "verbatim": "übersetzt"})";
    }
    ASSERT_TRUE(Localization::loadCatalog(catalogPath.string()));
    LocalizedText title{"entity.browser.displayTitle", "%@ [%@]", "", {"Example Domain", "Safari"}};
    EXPECT_EQ(title.resolved(), "[Example Domain] Safari");
    EXPECT_EQ(LocalizedText::verbatim("verbatim").resolved(), "verbatim");
    EXPECT_EQ(title.toJSON()["key"], "entity.browser.displayTitle");
    EXPECT_FALSE(LocalizedText::verbatim("F1").toJSON().contains("key"));
    Localization::clearCatalog();
    std::filesystem::remove(catalogPath);
    EXPECT_EQ(title.resolved(), "Example Domain [Safari]");
}
