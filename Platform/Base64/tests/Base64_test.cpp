/*
 * Runs the strict base64 decoder and the encoder against the shared sample tables, then
 * round-trips all 256 byte values.
 */
#include "Base64/Base64.h"

#include "support/Base64Samples.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(Base64, RefusesEveryMalformedText) {
    for (const auto& sample : malformedBase64Samples()) {
        EXPECT_EQ(base64Decoded(sample.text), std::nullopt) << sample.label;
    }
}

TEST(Base64, DecodesAndWritesWellFormedTexts) {
    for (const auto& sample : wellFormedBase64Samples()) {
        EXPECT_EQ(base64Decoded(sample.text), sample.bytes) << sample.label;
        EXPECT_EQ(base64Encoded(sample.bytes), sample.text) << sample.label;
    }
}

TEST(Base64, RoundTripsEveryByteAtEveryPaddingLength) {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    // Lengths 256, 255 and 254 leave remainders 1, 0 and 2 when divided by 3. Their encodings
    // therefore end in "==", in no padding, and in a single "=".
    for (std::size_t length : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(base64Decoded(base64Encoded(part)), part) << length;
    }
}
