#pragma once

#include "ChromiumBrowser/ChromiumBrowserError.h"
#include "DevTools/DevToolsConnection.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// One tab as the browser's scripting dictionary shows it.
struct ChromiumTab {
    // `id`: the protocol's id of the tab's target. The browser keeps it for
    // the tab's lifetime and never gives it to another tab, so it names the
    // same tab across our reconnections and restarts, and a closed tab's id
    // names nothing. It is a text because scripts compare it with texts
    // ("id of nativeTab is tabID" with tabID a text).
    std::string id;
    std::string targetId;          // the protocol's tab target (the same as `id`)
    std::string browserContextId;  // the protocol's browser context
    std::int64_t windowId = 0;
    int index = 0;                 // 1-based position in its window's tab strip
    std::string title;             // `name`
    std::string url;               // `URL`
    bool active = false;
};

// One window as the browser's scripting dictionary shows it. Only windows
// that hold tabs exist here (developer-tools windows have none).
struct ChromiumWindow {
    // `id`: an integer, the protocol's windowId. Scripts address windows as
    // `window id X` with X a text or an integer; both name this window.
    std::int64_t id = 0;
    int index = 0;               // `index`: 1-based, front to back
    bool incognito = false;      // `mode`: "incognito" when private, else "normal"
    bool visible = true;         // `visible`: false when minimised
    std::string givenName;       // `given name`: the name given at creation, else empty
    std::string title;           // `title`: the given name, else the active tab's title
    int activeTabIndex = 0;      // `active tab index`: 1-based
    std::vector<ChromiumTab> tabs;  // `tabs`, in tab-strip order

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

// `make window with properties {mode: …, given name: …}`.
struct NewWindowProperties {
    bool incognito = false;
    std::string givenName;
};

struct ChromiumBrowserOptions {
    std::chrono::milliseconds callTimeout{10000};
    std::chrono::milliseconds javascriptTimeout{30000};
};

// A Chromium-family browser driven over one DevTools connection: the model
// behind the Chromium dictionary of the script interpreter.
//
// Reads are answered from a snapshot of the browser's tab targets. Between
// `beginRun()` and `endRun()` one snapshot serves every read until a command
// changes the browser; outside a run every read takes a fresh one. Page
// sessions are attached when a tab's page is first needed and kept for the
// life of the connection. Safe to use from several threads.
class ChromiumBrowser {
public:
    template <class T>
    using Result = std::expected<T, ChromiumBrowserError>;
    using SnapshotPointer = std::shared_ptr<const ChromiumBrowserSnapshot>;

    using Options = ChromiumBrowserOptions;

    // `instance` names the browser process behind the connection (the
    // endpoint's browser path); reconnecting to another instance forgets the
    // old one's windows and tabs.
    static std::shared_ptr<ChromiumBrowser> create(std::shared_ptr<DevToolsConnection> connection,
                                                   std::string instance = {}, Options options = {});
    ~ChromiumBrowser();
    ChromiumBrowser(const ChromiumBrowser&) = delete;
    ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

    bool isConnected() const;
    std::string instance() const;
    void reconnect(std::shared_ptr<DevToolsConnection> connection, std::string instance);

    // Scope of one script run; runs may nest and overlap.
    void beginRun();
    void endRun();
    // Drops the run's snapshot so the next read sees the browser anew.
    void invalidate();

    Result<SnapshotPointer> snapshot();

    // `loading`: the tab's page has started a load that has not finished.
    Result<bool> isLoading(std::string_view tabId);

    // The browser's version as its product string gives it ("156.0.8078.149").
    Result<std::string> version();

    // `make tab in window`: a new blank tab at the end of that window,
    // answering its `id`.
    Result<std::string> makeTab(std::int64_t windowId);
    // `make window with properties {…}`: a new front window with one blank
    // tab, answering its `id`. A private window gets a browser context of
    // its own.
    Result<std::int64_t> makeWindow(const NewWindowProperties& properties);

    Result<void> closeTab(std::string_view tabId);
    Result<void> closeWindow(std::int64_t windowId);

    // `set active tab index of window to n`. Activating a tab also raises
    // its window in Chromium, so the window becomes the front one.
    Result<void> setActiveTabIndex(std::int64_t windowId, int index);
    // `set index of window to n`; 1 brings it to the front.
    Result<void> setWindowIndex(std::int64_t windowId, int index);
    // `set given name of window to …`: the browser has no such name of its
    // own, so it lives here for as long as the window does.
    Result<void> setGivenName(std::int64_t windowId, const std::string& name);
    // `activate`: brings the front window forward.
    Result<void> activate();

    // `set URL of tab`: starts the navigation and returns without waiting for it.
    Result<void> setURL(std::string_view tabId, const std::string& url);
    // `reload`: starts the reload and returns.
    Result<void> reload(std::string_view tabId);

    // `execute javascript`: evaluates the source in the tab's page and
    // answers its completion value as plain JSON: strings, numbers,
    // Booleans, arrays and objects as they are; undefined, null, NaN,
    // ±Infinity and BigInt become null (missing value); -0 becomes 0;
    // functions, DOM nodes, dates, maps and promises become empty objects.
    // A thrown exception is `javascriptException`; a page replaced by a
    // navigation while the source ran is `navigatedAway`.
    Result<nlohmann::json> executeJavascript(std::string_view tabId, const std::string& source);

private:
    struct TabRecord {
        std::string id;
        std::string tabSession;
        std::string pageSession;
        std::string pageTargetId;
        std::optional<bool> loading;
        std::uint64_t loadingEvents = 0;
        // On attaching, the page replays the lifecycle of its document so
        // far; whether that included the end of loading decides the state
        // until the first loading event. A page slow to answer has its
        // replay applied once it answers, unless an event came first.
        bool replayedLoaded = false;
        std::shared_ptr<DevToolsConnection::PendingCall> lifecycleProbe;
        std::uint64_t probeEvents = 0;
    };
    struct Call {
        std::string method;
        nlohmann::json params;
        std::string session;
    };

    // Lets connection events reach the model without keeping it alive: the
    // model is never destroyed on the connection's reader thread.
    struct EventSink {
        std::mutex mutex;
        ChromiumBrowser* browser = nullptr;
    };

    ChromiumBrowser(std::shared_ptr<DevToolsConnection> connection, std::string instance, Options options);
    void subscribe(const std::shared_ptr<DevToolsConnection>& connection);
    void onEvent(const std::string& method, const nlohmann::json& params, const std::string& sessionId);

    std::shared_ptr<DevToolsConnection> connection() const;
    std::vector<DevToolsConnection::Result> callAll(const std::vector<Call>& calls, std::chrono::milliseconds timeout);
    Result<nlohmann::json> call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                                const std::string& session = {});

    Result<SnapshotPointer> fetchSnapshot(std::uint64_t generation);
    Result<std::vector<nlohmann::json>> tabTargets();
    Result<ChromiumBrowserSnapshot::TabPlace> findTab(const SnapshotPointer& snapshot, std::string_view tabId);
    void attachTabs(const std::vector<std::string>& targetIds);
    static void applyLifecycleReplay(TabRecord& record, const DevToolsConnection::Result& answer);
    Result<std::string> pageSession(const std::string& targetId);
    void forgetSessions(const std::string& targetId);
    void markLoading(const std::string& targetId);
    Result<nlohmann::json> pageCall(const std::string& targetId, const std::string& method, const nlohmann::json& params,
                                    std::chrono::milliseconds timeout);
    void waitForInitialDocument(const std::string& tabId);
    Result<std::string> waitForNewTab(const std::set<std::string>& before, std::int64_t windowId);
    void moveWindow(const SnapshotPointer& snapshot, std::int64_t windowId, std::size_t position);

    const Options options_;
    const std::shared_ptr<EventSink> sink_ = std::make_shared<EventSink>();
    mutable std::mutex mutex_;
    std::condition_variable sessionsChanged_;
    std::shared_ptr<DevToolsConnection> connection_;
    int handlerToken_ = 0;
    std::string instance_;
    std::string defaultContext_;

    std::map<std::string, TabRecord> tabs_;          // by tab target id
    std::map<std::string, std::string> sessionTabs_;  // tab or page session -> tab target id
    std::vector<std::int64_t> windowOrder_;          // front to back
    bool windowsListed_ = false;                     // a listing of this browser has been ordered
    std::map<std::int64_t, std::string> givenNames_;
    std::set<std::string> closing_;                  // tab targets we closed that may still be listed
    int runDepth_ = 0;
    std::uint64_t generation_ = 0;  // counts changes; a snapshot taken across one is not kept
    SnapshotPointer cached_;
};

// Holds a browser's run scope for the lifetime of the object.
class ChromiumBrowserRun {
public:
    explicit ChromiumBrowserRun(std::shared_ptr<ChromiumBrowser> browser) : browser_(std::move(browser)) {
        browser_->beginRun();
    }
    ~ChromiumBrowserRun() { browser_->endRun(); }
    ChromiumBrowserRun(const ChromiumBrowserRun&) = delete;
    ChromiumBrowserRun& operator=(const ChromiumBrowserRun&) = delete;

private:
    std::shared_ptr<ChromiumBrowser> browser_;
};

} // namespace navorel
