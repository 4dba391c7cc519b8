#pragma once

#include <filesystem>
#include <optional>

namespace navorel {

// The folder that holds what the program keeps per user: "navorel" in
// $XDG_CONFIG_HOME, or in $HOME/.config when XDG_CONFIG_HOME is unset or not
// an absolute path (a relative one is ignored, as the base directory rules
// say). None when HOME is no absolute path either: each caller decides what
// then serves, as only some may fall back to a place found another way.
std::optional<std::filesystem::path> configFolder();

// "<home>/.config/navorel": the folder in a home found otherwise.
std::filesystem::path configFolderInHome(const std::filesystem::path& home);

} // namespace navorel
