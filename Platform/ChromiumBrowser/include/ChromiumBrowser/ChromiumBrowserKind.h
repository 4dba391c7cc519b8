#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// One supported Chromium-family browser as it is installed on Linux.
struct ChromiumBrowserKind {
    std::string bundleIdentifier;
    std::string name;
    // Commands looked up on PATH, in order of preference.
    std::vector<std::string> commands;
    // Absolute locations tried when no command is on PATH.
    std::vector<std::string> installedExecutables;
    // Where the browser binary itself lives (a running browser's
    // /proc/<pid>/exe points into one of these) and its file names there.
    std::vector<std::string> binaryFolders;
    std::vector<std::string> binaryNames;
    // The default user-data folder, relative to the XDG config folder.
    std::string configFolder;
};

const std::vector<ChromiumBrowserKind>& chromiumBrowserKinds();

// The kind with exactly this bundle identifier; none for anything else,
// Safari included.
const ChromiumBrowserKind* chromiumBrowserKind(std::string_view bundleIdentifier);

} // namespace navorel
