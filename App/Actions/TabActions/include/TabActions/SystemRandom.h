#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace navorel {

// The kernel's cryptographically secure random source (getrandom), as a
// uniform random bit generator of 64-bit words.
class SystemRandomNumberGenerator {
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()();
};

// A number below `bound` (which is above 0), each equally likely: words from
// the short range that would favour the low numbers are drawn again.
template <class G>
    requires std::uniform_random_bit_generator<G> && (G::min() == 0) &&
             (G::max() == std::numeric_limits<std::uint64_t>::max())
std::uint64_t uniformRandomBelow(std::uint64_t bound, G& generator) {
    const std::uint64_t threshold = (0 - bound) % bound;  // 2^64 mod bound
    for (;;) {
        const std::uint64_t word = generator();
        if (word >= threshold) return word % bound;
    }
}

// One Fisher–Yates pass: every order equally likely.
template <class T, class G>
void shuffleUniformly(std::vector<T>& values, G& generator) {
    for (std::size_t i = values.size(); i > 1; --i) {
        using std::swap;
        swap(values[i - 1], values[uniformRandomBelow(i, generator)]);
    }
}

} // namespace navorel
