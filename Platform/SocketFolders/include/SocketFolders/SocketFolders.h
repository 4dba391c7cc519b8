#pragma once

#include <sys/un.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

namespace navorel {

// The longest path a Unix socket can be bound or reached at: a socket
// address holds 108 bytes, the last of them the closing NUL. A program that
// meets a longer one fails (Chromium ends at its start), so whoever chooses
// the folder a socket will lie in keeps below it the room the socket needs.
inline constexpr std::size_t longestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

inline bool socketPathFits(const std::filesystem::path& path) { return path.native().size() <= longestSocketPath; }

// A temporary folder that leaves `room` bytes of path below it (the folders
// and socket to be made there, each with its slash): $TMPDIR when it is an
// absolute path that does, else /tmp. None when not even /tmp leaves that
// room. A caller that makes its own folder there with mkdtemp needs no
// more: other users can neither guess its name nor enter it.
std::optional<std::filesystem::path> temporaryFolderWithRoomFor(std::size_t room);

// Why `makeFolderWithRoomFor` made no folder: no temporary folder leaves the
// room (`in` empty), or mkdtemp failed in `in` with errno `error`.
struct FolderNotMade {
    std::filesystem::path in;
    int error = 0;
};

// A new folder named by `pattern` (ending in "XXXXXX", which mkdtemp fills)
// in the folder `in`.
std::expected<std::filesystem::path, FolderNotMade> makeFolderIn(const std::filesystem::path& in, std::string_view pattern);

// A new folder named by `pattern` in the temporary folder that leaves room for it and for the `below`
// bytes of path to be made in it (each part with its slash).
std::expected<std::filesystem::path, FolderNotMade> makeFolderWithRoomFor(std::string_view pattern, std::size_t below);

} // namespace navorel
