/*
 * Derives the per-user folder from XDG_CONFIG_HOME, then from HOME, using one absolute-path check.
 */
#include "ConfigFolder/ConfigFolder.h"

#include <cstdlib>

namespace navorel {

namespace {
std::optional<std::filesystem::path> absoluteFolderIn(const char* variable) {
    const char* value = std::getenv(variable);
    // An empty value fails the leading '/' test just as a relative one does, so "" counts as
    // unset.
    if (!value || *value != '/') return std::nullopt;
    return std::filesystem::path(value);
}
} // namespace

std::optional<std::filesystem::path> configFolder() {
    if (auto config = absoluteFolderIn("XDG_CONFIG_HOME")) return *config / "navorel";
    if (auto home = absoluteFolderIn("HOME")) return configFolderInHome(*home);
    return std::nullopt;
}

std::filesystem::path configFolderInHome(const std::filesystem::path& home) { return home / ".config" / "navorel"; }

} // namespace navorel
