#pragma once

#include <filesystem>

namespace navorel::testing {

// The folder of the feeds and changelog documents the tests read.
inline const std::filesystem::path fixtures = NAVOREL_TEST_SOURCE_DIR "/tests/fixtures";

} // namespace navorel::testing
