#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace navorel::fuzz {

// One entry point the driver feeds: it must take any bytes at all and
// return normally; a crash, a sanitizer report or a hang is a finding.
struct FuzzTarget {
    std::string_view name;
    void (*run)(const std::uint8_t* data, std::size_t size);
};

const std::vector<FuzzTarget>& fuzzTargets();

} // namespace navorel::fuzz
