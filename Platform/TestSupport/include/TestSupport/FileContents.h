#pragma once

#include <filesystem>
#include <string>

namespace navorel::testing {

// The whole file as text; empty when it cannot be read (tests compare it
// with what they expect, so a missing file reads as nothing written).
std::string fileContents(const std::filesystem::path& path);

} // namespace navorel::testing
