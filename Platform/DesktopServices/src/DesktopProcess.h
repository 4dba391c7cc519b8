#pragma once

#include <optional>
#include <string>
#include <vector>

namespace navorel::desktop {

// Starts `arguments[0]`, found on PATH, with the rest as its arguments, in
// a session of its own and with standard input from /dev/null; no shell
// takes part. The process is handed over to init, so it never lingers as a
// zombie. False when it could not be started.
bool spawnDetached(const std::vector<std::string>& arguments);

// Runs `arguments[0]`, found on PATH, and answers what it printed when it
// exited successfully.
std::optional<std::string> captureOutput(const std::vector<std::string>& arguments);

// True when `program` is an executable file on PATH.
bool isOnPath(const std::string& program);

} // namespace navorel::desktop
