#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace navorel {

// Sends a request to the running application; when none runs, launches
// `executable` with `arguments` and waits for its socket. Front ends that
// start at the same moment launch one application between them.
std::expected<nlohmann::json, std::string> sendToApplication(const nlohmann::json& request,
                                                             const std::filesystem::path& executable,
                                                             const std::vector<std::string>& arguments);

} // namespace navorel
