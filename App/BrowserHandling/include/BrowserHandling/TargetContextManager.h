#pragma once

#include "BrowserHandling/SupportedBrowsers.h"
#include "Intents/LocalizedText.h"
#include "Workspace/Workspace.h"

#include <vector>

namespace navorel {

// The installed applications, scanned once per process, and the sections of
// the browser picker.
class TargetContextManager {
public:
    struct AppSection {
        LocalizedText label;
        TargetContextSet items;
    };

    // Scans the workspace's installed applications: one context per
    // application, named as the workspace names it, sorted by lower-cased
    // name (ties keep the workspace's order), duplicates dropped.
    explicit TargetContextManager(Workspace& workspace);

    // The process's manager; the first call scans, on the calling thread.
    static TargetContextManager& shared();

    const TargetContextSet& installedApps() const { return installedApps_; }

    // The sections whose flag is set, always in the order dynamic, running,
    // installed; a requested section is present even when it is empty.
    static std::vector<AppSection> browserPickerSections(bool dynamic, bool running, bool installed);

private:
    TargetContextSet installedApps_;
};

} // namespace navorel
