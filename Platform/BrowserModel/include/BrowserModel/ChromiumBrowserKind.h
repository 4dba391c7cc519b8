#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// One supported Chromium-family browser: the bundle identifier and name that
// scripts and users know it by, and how it is installed and runs on Linux.
// This is the one list of the family; everything that names, finds, starts
// or recognises a browser reads it.
struct ChromiumBrowserKind {
    std::string bundleIdentifier;
    std::string name;
    // Its desktop entries, as installed by the distribution, the vendor's
    // package, Flatpak or Snap.
    std::vector<std::string> desktopIDs;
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

    // Whether `program` is this browser's binary: one of its file names,
    // somewhere under one of its folders.
    bool isBinary(const std::filesystem::path& program) const;
    // Whether `program` starts or is this browser: a command of it by file
    // name, one of its installed executables, or its binary.
    bool runsAs(const std::filesystem::path& program) const;
};

const std::vector<ChromiumBrowserKind>& chromiumBrowserKinds();

// The kind with exactly this bundle identifier; none for anything else,
// Safari included.
const ChromiumBrowserKind* chromiumBrowserKind(std::string_view bundleIdentifier);

} // namespace navorel
