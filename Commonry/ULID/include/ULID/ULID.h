#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace navorel {

// A universally unique, lexicographically sortable identifier: 48 bits of
// Unix time in milliseconds followed by 80 random bits, written as 26
// characters of Crockford's base-32 alphabet (upper case, without I, L, O
// and U). Its text sorts by creation time at millisecond resolution.
class ULID {
public:
    using Randomness = std::array<std::uint8_t, 10>;

    // The current time with fresh randomness from the kernel's cryptographic
    // generator; safe to call from any thread.
    static ULID generate();

    // Only the low 48 bits of `milliseconds` are kept.
    ULID(std::uint64_t milliseconds, const Randomness& randomness);

    std::uint64_t milliseconds() const;
    const Randomness& randomness() const { return randomness_; }

    // The 26-character text.
    std::string string() const;

    friend bool operator==(const ULID&, const ULID&) = default;

private:
    std::uint64_t milliseconds_;
    Randomness randomness_;
};

} // namespace navorel
