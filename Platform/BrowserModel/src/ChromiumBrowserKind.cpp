/*
 * Holds the single table of supported Chromium-family browsers. It answers lookups by bundle
 * identifier, or by program path through isBinary and runsAs. Lookups return pointers into the
 * table, so every caller reads the same entries.
 */
#include "BrowserModel/ChromiumBrowserKind.h"

#include <algorithm>

namespace navorel {

const std::vector<ChromiumBrowserKind>& chromiumBrowserKinds() {
    // A function-local static: it is built once on the first call, with thread-safe
    // initialisation, and lives for the rest of the program, so the pointers and references handed
    // out stay valid. Each entry lists, in order, identifier, name, desktop IDs, commands,
    // installed executables, binary folders, binary names and config folder.
    static const std::vector<ChromiumBrowserKind> kinds{
        {"com.brave.browser", "Brave Browser",
         {"brave-browser.desktop", "com.brave.Browser.desktop", "brave_brave.desktop"},
         {"brave-browser", "brave-browser-stable", "brave"},
         {"/opt/brave.com/brave/brave-browser", "/opt/brave.com/brave/brave"},
         {"/opt/brave.com/brave"}, {"brave"}, "BraveSoftware/Brave-Browser"},
        {"org.chromium.chromium", "Chromium",
         {"chromium.desktop", "chromium-browser.desktop", "org.chromium.Chromium.desktop", "chromium_chromium.desktop"},
         {"chromium", "chromium-browser"},
         {"/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser", "/snap/bin/chromium"},
         {"/usr/lib/chromium", "/usr/lib/chromium-browser", "/usr/lib64/chromium-browser", "/snap/chromium"},
         {"chromium", "chromium-browser", "chrome"}, "chromium"},
        {"com.google.chrome", "Google Chrome",
         {"google-chrome.desktop", "com.google.Chrome.desktop"},
         {"google-chrome", "google-chrome-stable"},
         {"/opt/google/chrome/google-chrome", "/opt/google/chrome/chrome"},
         {"/opt/google/chrome"}, {"chrome"}, "google-chrome"},
        {"com.microsoft.edgemac", "Microsoft Edge",
         {"microsoft-edge.desktop", "com.microsoft.Edge.desktop"},
         {"microsoft-edge", "microsoft-edge-stable"},
         {"/opt/microsoft/msedge/microsoft-edge", "/opt/microsoft/msedge/msedge"},
         {"/opt/microsoft/msedge"}, {"msedge"}, "microsoft-edge"},
        {"com.vivaldi.vivaldi", "Vivaldi",
         {"vivaldi-stable.desktop", "vivaldi.desktop", "com.vivaldi.Vivaldi.desktop"},
         {"vivaldi", "vivaldi-stable"},
         {"/opt/vivaldi/vivaldi", "/opt/vivaldi/vivaldi-bin"},
         {"/opt/vivaldi"}, {"vivaldi-bin"}, "vivaldi"},
    };
    return kinds;
}

const ChromiumBrowserKind* chromiumBrowserKind(std::string_view bundleIdentifier) {
    for (const auto& kind : chromiumBrowserKinds()) {
        // The match is exact and case-sensitive, so "com.google.Chrome" finds nothing.
        if (kind.bundleIdentifier == bundleIdentifier) return &kind;
    }
    return nullptr;
}

namespace {
bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

bool ChromiumBrowserKind::isBinary(const std::filesystem::path& program) const {
    if (!contains(binaryNames, program.filename().string())) return false;
    // A Snap keeps the binary some folders down, under a revision.
    const std::string whole = program.lexically_normal().string();
    return std::any_of(binaryFolders.begin(), binaryFolders.end(),
                       [&](const std::string& folder) { return whole.starts_with(folder + "/"); });
}

bool ChromiumBrowserKind::runsAs(const std::filesystem::path& program) const {
    // Commands match by file name alone, in any folder, while installed executables must match the
    // whole normalised path.
    return contains(commands, program.filename().string()) ||
           contains(installedExecutables, program.lexically_normal().string()) || isBinary(program);
}

} // namespace navorel
