#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navorel {

// The windows and tabs of a Chromium-family browser as its scripting
// dictionary shows them: the values the live browser model answers and the
// script interpreter reads, whichever browser stands behind them.

// One tab.
struct ChromiumTab {
    // `id`: the browser's own identifier of the tab (the protocol's id of its
    // target). The browser keeps it for the tab's lifetime and never gives it
    // to another tab, so it names the same tab across our reconnections and
    // restarts, and a closed tab's id names nothing. It is a text because
    // scripts compare it with texts ("id of nativeTab is tabID" with tabID a
    // text).
    std::string id;
    std::string targetId;          // the protocol's tab target (the same as `id`); empty in memory
    std::string browserContextId;  // the protocol's browser context; empty in memory
    std::int64_t windowID = 0;
    std::int64_t index = 0;        // 1-based position in its window's tab strip
    std::string title;             // `name`
    std::string url;               // `URL`
    bool active = false;
};

// One window. A developer-tools window has no tabs.
struct ChromiumWindow {
    // `id`: an integer, the protocol's windowId. Scripts address windows as
    // `window id X` with X a text or an integer; both name this window.
    std::int64_t id = 0;
    std::int64_t index = 0;           // `index`: 1-based, front to back
    bool incognito = false;           // `mode`: "incognito" when private, else "normal"
    bool visible = true;              // `visible`: false when minimised
    std::string givenName;            // `given name`: the name given at creation, else empty
    std::string title;                // `title`: the given name, else the active tab's title
    std::int64_t activeTabIndex = 0;  // `active tab index`: 1-based; 0 without tabs
    std::vector<ChromiumTab> tabs;    // `tabs`, in tab-strip order

    std::string mode() const { return incognito ? "incognito" : "normal"; }
    const ChromiumTab* activeTab() const;
};

// The browser's windows and tabs at one moment.
struct ChromiumBrowserSnapshot {
    std::vector<ChromiumWindow> windows;  // front to back

    const ChromiumWindow* window(std::int64_t id) const;
    struct TabPlace {
        const ChromiumWindow* window;
        const ChromiumTab* tab;
    };
    std::optional<TabPlace> tab(std::string_view id) const;

    // Scripts read one tab property at a time, hundreds per listing: once
    // the windows are final, lookups go through an index instead of a scan.
    void buildIndex();

private:
    bool indexed_ = false;
    std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> tabsById_;  // window, tab position
    std::map<std::int64_t, std::size_t> windowsById_;
};

} // namespace navorel
