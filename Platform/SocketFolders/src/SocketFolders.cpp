/*
 * Picks a temporary folder whose path still leaves room for the socket paths a caller will make
 * below it, then makes a fresh mkdtemp folder there.
 */
#include "SocketFolders/SocketFolders.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace navorel {

std::optional<std::filesystem::path> temporaryFolderWithRoomFor(std::size_t room) {
    const auto leavesRoom = [room](const std::string& folder) { return folder.size() + room <= longestSocketPath; };
    const char* temporary = std::getenv("TMPDIR");
    // TMPDIR must begin with a slash: an empty or relative one is passed over for /tmp.
    if (temporary && *temporary == '/' && leavesRoom(temporary)) return std::filesystem::path(temporary);
    if (leavesRoom("/tmp")) return std::filesystem::path("/tmp");
    return std::nullopt;
}

std::expected<std::filesystem::path, FolderNotMade> makeFolderIn(const std::filesystem::path& in, std::string_view pattern) {
    std::string folder = (in / pattern).string();
    if (!::mkdtemp(folder.data())) return std::unexpected(FolderNotMade{in, errno});
    return std::filesystem::path(folder);
}

std::expected<std::filesystem::path, FolderNotMade> makeFolderWithRoomFor(std::string_view pattern, std::size_t below) {
    // The 1 is the slash before the pattern: for "navorel-desktop-XXXXXX" (22) with 29 below, room
    // is 52, so any base of up to 55 bytes serves.
    const auto base = temporaryFolderWithRoomFor(1 + pattern.size() + below);
    if (!base) return std::unexpected(FolderNotMade{});
    return makeFolderIn(*base, pattern);
}

} // namespace navorel
