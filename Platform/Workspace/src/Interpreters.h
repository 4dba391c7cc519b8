#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// Programs that run other programs. A process of one of them is known by
// what it runs, never by the program file itself.

// Programs that start other programs (a shell, env, flatpak, xdg-open):
// running them says nothing about which application runs.
bool isLauncher(const std::filesystem::path& program);

// Programs that run a script given among their arguments (sh, bash, dash,
// python).
bool isInterpreter(const std::filesystem::path& program);

// Where the script an interpreter runs stands among its arguments (the
// first one that is no option); none when it runs no script (code or a
// module named by an option, standard input, or nothing).
std::optional<std::size_t> scriptIndex(const std::vector<std::string>& arguments);

// The file an absolute path leads to, links followed; empty when there is
// none or the path is relative (it would be read from this process's own
// working folder, which says nothing about another program's).
std::filesystem::path canonicalFile(const std::filesystem::path& path);

} // namespace navorel
