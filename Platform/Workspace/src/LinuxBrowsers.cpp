/*
 * Finds the Chromium browser kind that lists a desktop ID, or whose runsAs accepts a program, by
 * scanning chromiumBrowserKinds in their order; the first match wins and null means none.
 */
#include "Workspace/LinuxBrowsers.h"

#include <algorithm>

namespace navorel {

const ChromiumBrowserKind* linuxBrowserForDesktopID(std::string_view desktopID) {
    for (const auto& browser : chromiumBrowserKinds()) {
        if (std::find(browser.desktopIDs.begin(), browser.desktopIDs.end(), desktopID) != browser.desktopIDs.end())
            return &browser;
    }
    return nullptr;
}

const ChromiumBrowserKind* linuxBrowserForProgram(const std::filesystem::path& program) {
    for (const auto& browser : chromiumBrowserKinds()) {
        if (browser.runsAs(program)) return &browser;
    }
    return nullptr;
}

} // namespace navorel
