#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace navorel {

// How a supported browser, known everywhere by its bundle identifier, is
// installed on Linux: its desktop entries, the commands that start it, and
// the program files its processes run.
struct LinuxBrowser {
    std::string_view bundleIdentifier;
    std::string_view name;
    std::vector<std::string_view> desktopIDs;
    std::vector<std::string_view> commandNames;
    std::vector<std::string_view> programPaths;
};

// Every supported browser that exists on Linux (Safari does not).
const std::vector<LinuxBrowser>& linuxBrowsers();

const LinuxBrowser* linuxBrowserForDesktopID(std::string_view desktopID);

// The browser whose command or program `program` is: by its file name
// among the commands, or by its whole path among the program files.
const LinuxBrowser* linuxBrowserForProgram(const std::filesystem::path& program);

} // namespace navorel
