/*
 * Narrows a process's windows by name and then by exact extents, and gives up whenever the choice
 * is not unique.
 */
#include "WindowSystem/ClientWindowMatch.h"

namespace navorel {

std::optional<WindowId> matchClientWindow(const std::vector<ClientWindow>& clients, int pid, std::string_view name,
                                          std::optional<WindowRect> extents) {
    std::vector<const ClientWindow*> ofProcess;
    std::vector<const ClientWindow*> named;
    for (const auto& client : clients) {
        // A pid of 0 or below matches nothing, even windows that report 0, so an unknown process
        // never picks a window.
        if (client.pid != pid || pid <= 0) continue;
        ofProcess.push_back(&client);
        if (client.name == name) named.push_back(&client);
    }
    if (named.size() == 1) return named.front()->id;
    // Extents choose among the same-named windows; only when none has the name do they choose
    // among all the process's windows.
    const auto& candidates = named.empty() ? ofProcess : named;
    std::optional<WindowId> found;
    if (extents) {
        for (const auto* client : candidates) {
            // Exact comparison of the doubles: either the client area or the frame must equal the
            // extents.
            if (client->client != *extents && client->frame != *extents) continue;
            // A second fit makes the answer ambiguous, so none.
            if (found) return std::nullopt;
            found = client->id;
        }
    }
    // Some toolkits leave a minimised window's name and extents empty: the one
    // window of the process is still unmistakable.
    if (!found && name.empty() && ofProcess.size() == 1) return ofProcess.front()->id;
    return found;
}

} // namespace navorel
