/*
 * Builds a temporary folder of resource files and a fake bundle that maps names to them. It then
 * checks one successful decode and one failure for each step.
 */
#include "JSONExtensions/JSONDecoder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

using namespace navorel;

namespace {
struct LinkSection {
    std::string title;
    std::vector<std::string> links;

    // Both fields are required, so a missing links array makes the whole decode fail.
    static std::expected<LinkSection, DecodeError> fromJSON(const nlohmann::json& json) {
        auto title = decodeRequired<std::string>(json, "title");
        if (!title) return std::unexpected(title.error());
        auto links = decodeRequired<std::vector<std::string>>(json, "links");
        if (!links) return std::unexpected(links.error());
        return LinkSection{*title, *links};
    }
};
} // namespace

TEST(JSONDecoder, DecodesABundleResourceOrSaysWhichStepFailed) {
    // The process ID keeps this folder apart from other test runs.
    const auto folder = std::filesystem::temp_directory_path() / ("navorel-resources-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "docs.json") << R"([{"title": "Start", "links": ["/navorel/faqs"]}])";
    // Valid JSON that lacks links, so it fails in the conversion step.
    std::ofstream(folder / "broken.json") << R"([{"title": "Start"}])";
    // Unterminated text, so it fails in the parse step. Both this file and broken.json report
    // unableToDecodeJSONFile.
    std::ofstream(folder / "garbage.json") << "{";

    FakeBundle bundle;
    // folder.json points at a directory, which the bundle locates but readFile can't read.
    bundle.resources = {{"docs.json", folder / "docs.json"},
                        {"broken.json", folder / "broken.json"},
                        {"garbage.json", folder / "garbage.json"},
                        {"folder.json", folder}};

    auto sections = JSONDecoder::decode<std::vector<LinkSection>>("docs.json", bundle);
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->front().links, std::vector<std::string>{"/navorel/faqs"});

    using Case = JSONDecoderCustomError::Case;
    // One name per failing step; missing.json has no entry in the bundle.
    const std::vector<std::pair<std::string, Case>> failures{{"missing.json", Case::unableToLocateJSONFile},
                                                             {"folder.json", Case::unableToLoadJSONFile},
                                                             {"broken.json", Case::unableToDecodeJSONFile},
                                                             {"garbage.json", Case::unableToDecodeJSONFile}};
    for (const auto& [name, expected] : failures) {
        auto result = JSONDecoder::decode<std::vector<LinkSection>>(name, bundle);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), (JSONDecoderCustomError{expected, name}));
    }
    // The description is built from the type name and code 2.
    EXPECT_EQ(errorDescription(JSONDecoderCustomError{Case::unableToDecodeJSONFile, "x"}),
              "The operation couldn\u2019t be completed. (JSONDecoderCustomError error 2.)");
    std::filesystem::remove_all(folder);
}
