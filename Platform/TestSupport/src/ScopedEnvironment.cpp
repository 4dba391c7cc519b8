/*
 * Changes environment variables for one scope. set saves each name's value only before its first
 * change, so a later set never overwrites it. The destructor restores every saved name and unsets
 * those that were absent.
 */
#include "TestSupport/ScopedEnvironment.h"

#include <cstdlib>

namespace navorel {

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
}

void ScopedEnvironment::set(const std::string& name, std::optional<std::string> value) {
    if (!saved_.contains(name)) {
        const char* previous = std::getenv(name.c_str());
        saved_[name] = previous ? std::optional<std::string>(previous) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
}

} // namespace navorel
