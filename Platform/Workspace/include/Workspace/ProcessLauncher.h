#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace navorel {

// Starts `program` with `arguments` (the first being its own name) as a
// process of its own session that outlives this one, with standard input
// from /dev/null, in `workingFolder` when one is given, in the user's session
// environment (`sessionEnvironment`). No shell takes part. A program started
// from `desktopEntry` carries it in its environment as GIO's launchers leave
// it (GIO_LAUNCHED_DESKTOP_FILE, with its own process id in
// GIO_LAUNCHED_DESKTOP_FILE_PID). Answers the new process's id once it runs
// the program, or why it could not.
std::expected<int, std::string> launchDetached(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               const std::filesystem::path& workingFolder = {},
                                               const std::filesystem::path& desktopEntry = {});

// A process `launchDetachedInSession` started, and the session it began:
// known even when the process has ended by the time its caller looks (a
// launcher that hands over at once).
struct DetachedProcess {
    int pid = 0;
    int session = 0;
};
// As `launchDetached`, answering the session as well.
std::expected<DetachedProcess, std::string> launchDetachedInSession(const std::filesystem::path& program,
                                                                    const std::vector<std::string>& arguments,
                                                                    const std::filesystem::path& workingFolder = {},
                                                                    const std::filesystem::path& desktopEntry = {});

} // namespace navorel
