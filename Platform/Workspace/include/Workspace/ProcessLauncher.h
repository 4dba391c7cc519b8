#pragma once

#include "Processes/SessionEnvironment.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace navorel {

// Starts `program` with `arguments` (the first being its own name) as a
// process of its own session that outlives this one, with standard input
// from /dev/null, in `workingFolder` when one is given, in the user's session
// environment (`sessionEnvironment`) with `variables` set. No shell takes
// part. Answers the new process's id once it runs the program, or why it
// could not.
std::expected<int, std::string> launchDetached(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               const std::filesystem::path& workingFolder = {},
                                               const std::vector<EnvironmentVariable>& variables = {});

} // namespace navorel
