#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace navorel {

// The program a running process executes (its <procRoot>/<pid>/exe, without
// the mark of a binary deleted since it started: an updated package leaves
// running programs on their deleted file); none when the process is gone or
// not ours to look at.
std::optional<std::filesystem::path> programOfProcess(pid_t pid, const std::filesystem::path& procRoot = "/proc");

} // namespace navorel
