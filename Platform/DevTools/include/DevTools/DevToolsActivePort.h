#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace navorel {

// The endpoint a Chromium-family browser writes into "DevToolsActivePort" in
// its user-data folder: the port on the first line, the browser target's
// WebSocket path on the second.
struct DevToolsEndpoint {
    unsigned short port = 0;
    std::string browserPath;
};

std::optional<DevToolsEndpoint> readDevToolsActivePort(const std::filesystem::path& userDataDir);

// Whether something accepts a TCP connection on the endpoint's loopback port
// within a short time; a DevToolsActivePort file left behind by a browser
// that is gone names a port nobody answers on.
bool loopbackPortAnswers(const DevToolsEndpoint& endpoint);

} // namespace navorel
