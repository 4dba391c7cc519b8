#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// The bytes as text; none when they are not valid UTF-8.
std::optional<std::string> toString(const std::vector<std::uint8_t>& data);

} // namespace navorel
