/*
 * Finds a snapshot's windows and tabs by id, using a linear scan until buildIndex runs and two
 * maps afterwards.
 */
#include "BrowserModel/ChromiumBrowserSnapshot.h"

namespace navorel {

const ChromiumTab* ChromiumWindow::activeTab() const {
    // activeTabIndex is 1-based, so 0, as in a window without tabs, or any value past the end
    // gives no tab.
    if (activeTabIndex < 1 || activeTabIndex > static_cast<std::int64_t>(tabs.size())) return nullptr;
    return &tabs[static_cast<std::size_t>(activeTabIndex - 1)];
}

const ChromiumWindow* ChromiumBrowserSnapshot::window(std::int64_t id) const {
    if (indexed_) {
        auto found = windowsById_.find(id);
        return found != windowsById_.end() ? &windows[found->second] : nullptr;
    }
    for (const auto& window : windows) {
        if (window.id == id) return &window;
    }
    return nullptr;
}

std::optional<ChromiumBrowserSnapshot::TabPlace> ChromiumBrowserSnapshot::tab(std::string_view id) const {
    if (indexed_) {
        auto found = tabsById_.find(id);
        if (found == tabsById_.end()) return std::nullopt;
        const auto& window = windows[found->second.first];
        return TabPlace{&window, &window.tabs[found->second.second]};
    }
    for (const auto& window : windows) {
        for (const auto& tab : window.tabs) {
            if (tab.id == id) return TabPlace{&window, &tab};
        }
    }
    return std::nullopt;
}

// The maps hold positions, not pointers, so this must run once the windows vector is final.
// emplace keeps the first of any duplicate ids, the same one the scan would find.
void ChromiumBrowserSnapshot::buildIndex() {
    tabsById_.clear();
    windowsById_.clear();
    for (std::size_t w = 0; w < windows.size(); ++w) {
        windowsById_.emplace(windows[w].id, w);
        for (std::size_t t = 0; t < windows[w].tabs.size(); ++t) tabsById_.emplace(windows[w].tabs[t].id, std::pair{w, t});
    }
    indexed_ = true;
}

} // namespace navorel
