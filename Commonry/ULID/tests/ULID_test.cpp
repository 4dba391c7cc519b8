/*
 * Checks ULID's text against fixed time and randomness inputs. It then generates 2000 identifiers
 * and checks each one's format, that its decoded time lies between clock readings taken around the
 * call and never decreases, and that all texts differ.
 */
#include "ULID/ULID.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

using namespace navorel;

namespace {
std::uint64_t unixMillisecondsNow() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// Reads the time back from the text, so the encoding is checked end to end.
std::uint64_t decodedMilliseconds(const std::string& text) {
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::uint64_t value = 0;
    // Each character is one base-32 digit, most significant first; for example, "01" decodes to 0
    // * 32 + 1 = 1.
    for (char c : text.substr(0, 10)) value = value * 32 + alphabet.find(c);
    return value;
}
} // namespace

TEST(ULID, EncodesTimeAndRandomnessInCrockfordBase32) {
    // The published format's reference timestamp.
    ULID::Randomness zeros{};
    EXPECT_EQ(ULID(1469918176385, zeros).string(), "01ARYZ6S410000000000000000");

    ULID::Randomness ones;
    ones.fill(0xFF);
    // The largest 48-bit time is 2^48 − 1. Its ten characters carry 50 bits, so the first holds
    // binary 00111, which is 7, and the rest are Z.
    EXPECT_EQ(ULID((std::uint64_t{1} << 48) - 1, ones).string(), "7ZZZZZZZZZZZZZZZZZZZZZZZZZ");

    ULID::Randomness counting{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
    // 0x0123456789ABCDEF0123 in 5-bit groups.
    EXPECT_EQ(ULID(0, counting).string().substr(10), "04HMASW9NF6YY093");
}

TEST(ULID, GeneratedTextsHaveTheFormatAndATimePrefixThatFollowsTheClock) {
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::set<std::string> seen;
    std::uint64_t previous = 0;
    for (int i = 0; i < 2000; ++i) {
        // Reading the clock before and after `generate()` brackets the time it embeds.
        const std::uint64_t before = unixMillisecondsNow();
        const std::string text = ULID::generate().string();
        const std::uint64_t after = unixMillisecondsNow();

        ASSERT_EQ(text.size(), 26u) << text;
        ASSERT_EQ(text.find_first_not_of(alphabet), std::string::npos) << text;
        const std::uint64_t ms = decodedMilliseconds(text);
        ASSERT_GE(ms, before);
        ASSERT_LE(ms, after);
        ASSERT_GE(ms, previous) << "time prefix went backwards";
        previous = ms;
        seen.insert(text);
    }
    // Many of these share a millisecond; the random part keeps them apart.
    EXPECT_EQ(seen.size(), 2000u);
}
