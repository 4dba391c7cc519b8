/*
 * Tests parseJSON end to end: top-level fragments and records that decode, and failures that each
 * write exactly one log line. Each test or case builds a CapturedLog, whose dependency override
 * routes ParseJSONLogKey lines into its own list, so counts never mix across cases.
 */
#include "EncodingExtensions/ParseJSON.h"

#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace navorel;

namespace {

struct TabRecord {
    std::string title;
    std::optional<std::string> url;

    // title is required. A null url decodes to nullopt, as the second record in the records test
    // shows.
    static std::expected<TabRecord, DecodeError> fromJSON(const nlohmann::json& value) {
        auto title = decodeRequired<std::string>(value, "title");
        if (!title) return std::unexpected(title.error());
        auto url = decodeIfPresent<std::string>(value, "url");
        if (!url) return std::unexpected(url.error());
        return TabRecord{*title, *url};
    }
};

// Collects the module's failure lines for one test.
class CapturedLog {
public:
    CapturedLog()
        : override_([lines = lines_](std::string_view line) { lines->emplace_back(line); }) {}
    const std::vector<std::string>& lines() const { return *lines_; }

private:
    // This is declared before override_, so it already exists when the constructor's lambda
    // captures it. In the other order, an empty pointer would be captured.
    std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
    DependencyOverride<ParseJSONLogKey> override_;
};

} // namespace

TEST(ParseJSON, TopLevelFragmentsDecodeIntoTheirKind) {
    CapturedLog log;
    // The escaped quotes inside a top-level string come back unescaped.
    EXPECT_EQ(parseJSON<std::string>("\"a \\\"quoted\\\" text\""), "a \"quoted\" text");
    EXPECT_EQ(parseJSON<bool>("true"), true);
    EXPECT_EQ(parseJSON<std::int64_t>("-42"), -42);
    // An integer token still decodes into double.
    EXPECT_EQ(parseJSON<double>("2"), 2.0);
    EXPECT_EQ(parseJSON<std::vector<std::string>>("[\"a\",\"b\"]"), (std::vector<std::string>{"a", "b"}));
    auto none = parseJSON<std::optional<int>>("null");
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST(ParseJSON, MalformedTextFailsWithOneLogLine) {
    // These 300 levels of nested arrays are deep enough for the bounded parser to reject.
    const std::string tooDeep = std::string(300, '[') + std::string(300, ']');
    // The cases are truncated text, empty text, trailing content and a trailing comma. Decoding
    // into nlohmann::json accepts any parsed tree, so every failure here comes from parsing.
    for (std::string malformed : {std::string("{\"title\": "), std::string(), std::string("true false"), std::string("[1,]"), tooDeep}) {
        CapturedLog log;
        EXPECT_EQ(parseJSON<nlohmann::json>(malformed), std::unexpected(StringError::unableToDecodeJSON)) << malformed;
        EXPECT_EQ(log.lines().size(), 1u) << malformed;
    }
}

TEST(ParseJSON, ValuesOfAnotherKindDoNotDecode) {
    struct Case {
        std::string json;
        std::function<bool(std::string_view)> decodes;
    };
    // Each text parses but holds the wrong kind for its target: a bool in an int, 300 in uint8_t,
    // -1 in unsigned, an object for a vector, or a string map value for int.
    const Case cases[] = {
        {"1", [](auto text) { return parseJSON<std::string>(text).has_value(); }},
        {"\"true\"", [](auto text) { return parseJSON<bool>(text).has_value(); }},
        {"1", [](auto text) { return parseJSON<bool>(text).has_value(); }},
        {"true", [](auto text) { return parseJSON<int>(text).has_value(); }},
        {"1.5", [](auto text) { return parseJSON<int>(text).has_value(); }},
        {"300", [](auto text) { return parseJSON<std::uint8_t>(text).has_value(); }},
        {"-1", [](auto text) { return parseJSON<unsigned>(text).has_value(); }},
        {"null", [](auto text) { return parseJSON<std::string>(text).has_value(); }},
        {"{\"a\":1}", [](auto text) { return parseJSON<std::vector<int>>(text).has_value(); }},
        {"{\"a\":\"x\"}", [](auto text) { return parseJSON<std::map<std::string, int>>(text).has_value(); }},
    };
    for (const auto& c : cases) {
        CapturedLog log;
        EXPECT_FALSE(c.decodes(c.json)) << c.json;
        EXPECT_EQ(log.lines().size(), 1u) << c.json;
    }
}

TEST(ParseJSON, RecordsNeedTheirRequiredKeysAndNameTheFailingPath) {
    CapturedLog log;
    // The second record's null url must decode to nullopt rather than fail.
    auto tabs = parseJSON<std::vector<TabRecord>>(R"([{"title":"One","url":"https://a.test"},{"title":"Two","url":null}])");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->size(), 2u);
    EXPECT_EQ((*tabs)[0].url, "https://a.test");
    EXPECT_EQ((*tabs)[1].url, std::nullopt);
    EXPECT_TRUE(log.lines().empty());

    // The second record lacks title, so the logged path names index 1 and then the key.
    EXPECT_FALSE(parseJSON<std::vector<TabRecord>>(R"([{"title":"One"},{"url":"https://a.test"}])"));
    // A number under a string key is a type mismatch whose path is only "title".
    EXPECT_FALSE(parseJSON<TabRecord>(R"({"title":7})"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("[1].title"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("title"), std::string::npos) << log.lines()[1];
}
