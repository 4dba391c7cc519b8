#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// Where a launched application's standard output and error go:
// "$XDG_STATE_HOME/navorel/navorel.log" ($HOME/.local/state without it),
// the folder made on the way; none when no such folder can be made.
std::optional<std::filesystem::path> applicationLogFile();

// The application this front end starts: `navorel` next to `self` when the
// two are installed or built together, else the one on the PATH.
std::filesystem::path applicationBeside(const std::filesystem::path& self);

// Sends a request to the running application; when none runs, launches
// `executable` with `arguments` and waits for its socket. Front ends that
// start at the same moment launch one application between them. The answer
// comes as the application wrote it. A launch that neither serves nor ends
// within `launchTimeoutSeconds` is ended (it would hold the instance lock
// for every later request) and fails, naming the application's log and how
// it was ended. A request that the application closed unread (it was
// quitting), or that it answered it quits for (it has no display, and the
// request names one), is sent once more, to a new application started once
// the quitting one has gone; one it read and left unanswered is not, since
// its action may have run.
std::expected<std::string, std::string> sendToApplication(const nlohmann::json& request,
                                                          const std::filesystem::path& executable,
                                                          const std::vector<std::string>& arguments,
                                                          double launchTimeoutSeconds = 15);

} // namespace navorel
