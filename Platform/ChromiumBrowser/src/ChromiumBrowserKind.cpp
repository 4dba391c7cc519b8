/*
 * Holds a fixed table of the Chromium-based browsers the program knows and looks one up by its
 * identifier string. Each entry gives that identifier, a display name, command names, install
 * paths, folders and binary names, and a config folder name.
 */
#include "ChromiumBrowser/ChromiumBrowserKind.h"

namespace navorel {

const std::vector<ChromiumBrowserKind>& chromiumBrowserKinds() {
    // A function-local static, so the table is built once on first call; the references and
    // pointers handed out from it stay valid for the rest of the program.
    static const std::vector<ChromiumBrowserKind> kinds{
        {"com.brave.browser", "Brave Browser", {"brave-browser", "brave-browser-stable", "brave"},
         {"/opt/brave.com/brave/brave-browser", "/opt/brave.com/brave/brave"},
         {"/opt/brave.com/brave"}, {"brave"}, "BraveSoftware/Brave-Browser"},
        {"org.chromium.chromium", "Chromium", {"chromium", "chromium-browser"},
         {"/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser", "/snap/bin/chromium"},
         {"/usr/lib/chromium", "/usr/lib/chromium-browser", "/usr/lib64/chromium-browser", "/snap/chromium"},
         {"chromium", "chromium-browser", "chrome"}, "chromium"},
        {"com.google.chrome", "Google Chrome", {"google-chrome", "google-chrome-stable"},
         {"/opt/google/chrome/google-chrome", "/opt/google/chrome/chrome"},
         {"/opt/google/chrome"}, {"chrome"}, "google-chrome"},
        {"com.microsoft.edgemac", "Microsoft Edge", {"microsoft-edge", "microsoft-edge-stable"},
         {"/opt/microsoft/msedge/microsoft-edge", "/opt/microsoft/msedge/msedge"},
         {"/opt/microsoft/msedge"}, {"msedge"}, "microsoft-edge"},
        {"com.vivaldi.vivaldi", "Vivaldi", {"vivaldi", "vivaldi-stable"},
         {"/opt/vivaldi/vivaldi", "/opt/vivaldi/vivaldi-bin"},
         {"/opt/vivaldi"}, {"vivaldi-bin"}, "vivaldi"},
    };
    return kinds;
}

const ChromiumBrowserKind* chromiumBrowserKind(std::string_view bundleIdentifier) {
    for (const auto& kind : chromiumBrowserKinds()) {
        // A linear scan with an exact, case-sensitive match; the first entry with an equal
        // identifier wins.
        if (kind.bundleIdentifier == bundleIdentifier) return &kind;
    }
    // An unknown identifier gives null, which callers such as the registry's knownName must check
    // for.
    return nullptr;
}

} // namespace navorel
