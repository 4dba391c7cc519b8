/*
 * Checks that each stored kind reads back only as itself, that bytes survive encodeData and
 * decodeData for lengths 0 to 6, and that decodeData accepts only well-formed base64 under the
 * "$data" key. Malformed samples must decode to none, and well-formed ones to exactly their listed
 * bytes.
 */
#include "UserDefaults/UserDefaults.h"

#include "support/Base64Samples.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(UserDefaults, ValuesKeepTheirKind) {
    FakeUserDefaults defaults;
    // The quarter-second part makes the date equality below also check that sub-second precision
    // survives storage.
    const auto when = DefaultsDate(std::chrono::seconds(1'700'000'000) + std::chrono::microseconds(250'000));
    defaults.set("text", "hello");
    defaults.set("flag", true);
    defaults.set("count", 3);
    defaults.setDate("when", when);
    defaults.setData("blob", DefaultsData{0x00, 0xFF, 0x10, 0x7F});

    EXPECT_EQ(defaults.string("text"), "hello");
    EXPECT_EQ(defaults.boolean("flag"), true);
    EXPECT_EQ(defaults.integer("count"), 3);
    EXPECT_EQ(defaults.date("when"), when);
    EXPECT_EQ(defaults.data("blob"), (DefaultsData{0x00, 0xFF, 0x10, 0x7F}));

    // A kind never reads back as another.
    EXPECT_FALSE(defaults.string("flag"));
    EXPECT_FALSE(defaults.number("when"));
    EXPECT_FALSE(defaults.string("blob"));
    EXPECT_FALSE(defaults.date("text"));
    // After removal no kind reads the key, not even the untyped object.
    defaults.remove("text");
    EXPECT_FALSE(defaults.object("text"));
}

TEST(UserDefaults, DataRoundTripsEveryLengthModuloThree) {
    // Lengths 0 to 6 hit each remainder modulo three twice, the empty input included.
    for (std::size_t n = 0; n < 7; ++n) {
        DefaultsData bytes;
        // i * 37 + 1 gives distinct bytes, from 1 up to 223 for i = 6.
        for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37 + 1));
        EXPECT_EQ(UserDefaults::decodeData(UserDefaults::encodeData(bytes)), bytes) << n;
    }
    // A "$data" string of this shape is expected to be rejected rather than decoded.
    EXPECT_FALSE(UserDefaults::decodeData(nlohmann::json{{"$data", "abc"}}));
}

TEST(UserDefaults, StoredDataReadsBackOnlyFromWellFormedBase64) {
    for (const auto& sample : malformedBase64Samples()) {
        EXPECT_EQ(UserDefaults::decodeData(nlohmann::json{{"$data", sample.text}}), std::nullopt) << sample.label;
    }
    for (const auto& sample : wellFormedBase64Samples()) {
        EXPECT_EQ(UserDefaults::decodeData(nlohmann::json{{"$data", sample.text}}),
                  DefaultsData(sample.bytes.begin(), sample.bytes.end()))
            << sample.label;
    }
}
