#include "DevTools/DevToolsActivePort.h"

#include <charconv>
#include <fstream>

namespace navorel {

std::optional<DevToolsEndpoint> readDevToolsActivePort(const std::filesystem::path& userDataDir) {
    std::ifstream in(userDataDir / "DevToolsActivePort");
    std::string portLine;
    std::string pathLine;
    if (!in || !std::getline(in, portLine) || !std::getline(in, pathLine)) return std::nullopt;
    unsigned port = 0;
    auto [end, ec] = std::from_chars(portLine.data(), portLine.data() + portLine.size(), port);
    if (ec != std::errc() || end != portLine.data() + portLine.size() || port == 0 || port > 65535) return std::nullopt;
    if (pathLine.empty() || pathLine.front() != '/') return std::nullopt;
    return DevToolsEndpoint{static_cast<unsigned short>(port), pathLine};
}

} // namespace navorel
