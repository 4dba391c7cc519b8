#include "Workspace/LinuxBrowsers.h"

#include <algorithm>

namespace navorel {

const std::vector<LinuxBrowser>& linuxBrowsers() {
    static const std::vector<LinuxBrowser> browsers{
        {"com.brave.browser",
         "Brave Browser",
         {"brave-browser.desktop", "com.brave.Browser.desktop", "brave_brave.desktop"},
         {"brave-browser", "brave-browser-stable"},
         {"/opt/brave.com/brave/brave"}},
        {"org.chromium.chromium",
         "Chromium",
         {"chromium.desktop", "chromium-browser.desktop", "org.chromium.Chromium.desktop", "chromium_chromium.desktop"},
         {"chromium", "chromium-browser"},
         {"/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser"}},
        {"com.google.chrome",
         "Google Chrome",
         {"google-chrome.desktop", "com.google.Chrome.desktop"},
         {"google-chrome", "google-chrome-stable"},
         {"/opt/google/chrome/chrome"}},
        {"com.microsoft.edgemac",
         "Microsoft Edge",
         {"microsoft-edge.desktop", "com.microsoft.Edge.desktop"},
         {"microsoft-edge", "microsoft-edge-stable"},
         {"/opt/microsoft/msedge/msedge"}},
        {"com.vivaldi.vivaldi",
         "Vivaldi",
         {"vivaldi-stable.desktop", "vivaldi.desktop", "com.vivaldi.Vivaldi.desktop"},
         {"vivaldi", "vivaldi-stable"},
         {"/opt/vivaldi/vivaldi-bin"}},
    };
    return browsers;
}

const LinuxBrowser* linuxBrowserForDesktopID(std::string_view desktopID) {
    for (const auto& browser : linuxBrowsers()) {
        if (std::find(browser.desktopIDs.begin(), browser.desktopIDs.end(), desktopID) != browser.desktopIDs.end())
            return &browser;
    }
    return nullptr;
}

const LinuxBrowser* linuxBrowserForProgram(const std::filesystem::path& program) {
    const std::string fileName = program.filename().string();
    const std::string whole = program.lexically_normal().string();
    for (const auto& browser : linuxBrowsers()) {
        if (std::find(browser.commandNames.begin(), browser.commandNames.end(), fileName) != browser.commandNames.end())
            return &browser;
        if (std::find(browser.programPaths.begin(), browser.programPaths.end(), whole) != browser.programPaths.end())
            return &browser;
    }
    return nullptr;
}

} // namespace navorel
