#include "TabActions/SystemRandom.h"

#include "Logging/SystemLog.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace navorel {

SystemRandomNumberGenerator::result_type SystemRandomNumberGenerator::operator()() {
    result_type word = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&word);
    std::size_t filled = 0;
    while (filled < sizeof word) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof word - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The kernel's generator is always there on supported systems; a
            // guessable choice would be no random choice.
            SystemLog("SystemRandom").fault(std::string("getrandom failed: ") + std::strerror(errno));
            std::abort();
        }
        filled += static_cast<std::size_t>(n);
    }
    return word;
}

} // namespace navorel
