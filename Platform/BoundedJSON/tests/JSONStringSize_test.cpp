#include "BoundedJSON/JSONStringSize.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

using namespace navorel;
using nlohmann::json;

namespace {

// The string as the action socket writes it.
std::string written(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

TEST(JSONStringSize, IsTheSizeOfTheStringAsAnAnswerWritesIt) {
    const std::string cases[] = {
        "",
        "plain words",
        "\"quoted\" and back\\slashed, a/slash",
        std::string("\b\f\n\r\t and the others: \x01\x1f\x7f") + std::string(1, '\0'),
        "caf\xC3\xA9, \xE6\x97\xA5\xE6\x9C\xAC, \xF0\x9F\x98\x80",
        // Broken: a sequence cut off by a plain byte, a stray continuation,
        // bytes no text holds, an overlong form, a surrogate, past U+10FFFF,
        // and a sequence cut off by the end.
        "caf\xC3(", "\x80\x80x", "\xFF\xFE", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "tail \xF0\x9F\x98",
    };
    for (const auto& text : cases) {
        EXPECT_EQ(jsonStringSize(text), written(text).size()) << written(text);
    }
    // Any bytes at all, as a page's text may hold after a faulty decoder.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : text) c = static_cast<char>(byte(random));
        ASSERT_EQ(jsonStringSize(text), written(text).size()) << written(text);
    }
}

TEST(JSONStringSize, APrefixTakesAtMostItsSizeWithoutSplittingACharacter) {
    struct Case {
        std::string text;
        std::size_t maximumSize;
        std::string prefix;
    };
    const Case cases[] = {
        {"abc", 10, "abc"},
        {"abc", 2, "ab"},
        {"a\"b", 2, "a"},
        {"a\"b", 3, "a\""},
        {"a\\b", 2, "a"},
        {"\x01x", 5, ""},
        {"\x01x", 6, "\x01"},
        {"\xC3\xA9t\xC3\xA9", 1, ""},
        {"\xC3\xA9t\xC3\xA9", 4, "\xC3\xA9t"},
        {"\xF0\x9F\x98\x80!", 3, ""},
        // A broken byte counts as the replacement it is written as.
        {"\xFF" "a", 2, ""},
        {"\xFF" "a", 3, "\xFF"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonStringPrefix(c.text, c.maximumSize), c.prefix) << written(c.text) << " in " << c.maximumSize;
    }
}
