#pragma once

#include <filesystem>
#include <system_error>

namespace navorel {

// Creates the folder and any missing folders above it, each readable and
// writable by the user alone: the folders hold scripts that the host runs,
// which no other account may replace. An existing folder is left as it is;
// an item there that is no folder is an error.
std::error_code createPrivateDirectories(const std::filesystem::path& folder);

} // namespace navorel
