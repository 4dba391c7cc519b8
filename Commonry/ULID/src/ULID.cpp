#include "ULID/ULID.h"

#include "Logging/SystemLog.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace navorel {

namespace {
constexpr char crockford[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::uint64_t timeMask = (std::uint64_t{1} << 48) - 1;

void fillRandom(ULID::Randomness& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Without the kernel's generator no identifier can be unique;
            // carrying on with predictable names would be worse than stopping.
            SystemLog("ULID").fault(std::string("getrandom failed: ") + std::strerror(errno));
            std::abort();
        }
        filled += static_cast<std::size_t>(n);
    }
}
} // namespace

ULID::ULID(std::uint64_t milliseconds, const Randomness& randomness)
    : milliseconds_(milliseconds & timeMask), randomness_(randomness) {}

ULID ULID::generate() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    Randomness randomness;
    fillRandom(randomness);
    return ULID(static_cast<std::uint64_t>(ms), randomness);
}

std::uint64_t ULID::milliseconds() const { return milliseconds_; }

std::string ULID::string() const {
    std::string text(26, '0');
    // The time takes 10 characters (50 bits, the top two always zero).
    std::uint64_t time = milliseconds_;
    for (int i = 9; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = crockford[time & 0x1F];
        time >>= 5;
    }
    // The randomness takes the other 16 characters, 5 bits each, big-endian.
    int bitsHeld = 0;
    std::uint32_t buffer = 0;
    std::size_t out = 10;
    for (std::uint8_t byte : randomness_) {
        buffer = (buffer << 8) | byte;
        bitsHeld += 8;
        while (bitsHeld >= 5) {
            bitsHeld -= 5;
            text[out++] = crockford[(buffer >> bitsHeld) & 0x1F];
        }
    }
    return text;
}

} // namespace navorel
