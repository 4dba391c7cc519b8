#include "SocketFolders/SocketFolders.h"

#include <cstdlib>
#include <string>

namespace navorel {

std::optional<std::filesystem::path> temporaryFolderWithRoomFor(std::size_t room) {
    const auto leavesRoom = [room](const std::string& folder) { return folder.size() + room <= longestSocketPath; };
    const char* temporary = std::getenv("TMPDIR");
    if (temporary && *temporary == '/' && leavesRoom(temporary)) return std::filesystem::path(temporary);
    if (leavesRoom("/tmp")) return std::filesystem::path("/tmp");
    return std::nullopt;
}

} // namespace navorel
