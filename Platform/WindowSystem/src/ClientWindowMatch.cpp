#include "WindowSystem/ClientWindowMatch.h"

namespace navorel {

std::optional<WindowId> matchClientWindow(const std::vector<ClientWindow>& clients, int pid, std::string_view name,
                                          std::optional<WindowRect> extents) {
    std::vector<const ClientWindow*> ofProcess;
    std::vector<const ClientWindow*> named;
    for (const auto& client : clients) {
        if (client.pid != pid || pid <= 0) continue;
        ofProcess.push_back(&client);
        if (client.name == name) named.push_back(&client);
    }
    if (named.size() == 1) return named.front()->id;
    const auto& candidates = named.empty() ? ofProcess : named;
    if (!extents) return std::nullopt;
    std::optional<WindowId> found;
    for (const auto* client : candidates) {
        if (client->client != *extents && client->frame != *extents) continue;
        if (found) return std::nullopt;
        found = client->id;
    }
    return found;
}

} // namespace navorel
