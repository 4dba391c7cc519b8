#pragma once

#include "BrowserModel/ChromiumBrowserSnapshot.h"
#include "ChromiumBrowser/ChromiumBrowserError.h"
#include "DevTools/DevToolsProtocol.h"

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
#include <thread>
#include <vector>

namespace navorel {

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
// sessions are kept for the life of the connection: a tab that opens while
// we are connected is attached as it opens, in the background; one that was
// open before is attached when its page is first needed. Safe to use from
// several threads.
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
    Result<bool> isLoading(std::string_view tabID);

    // The browser's version as its product string gives it ("156.0.8078.149").
    Result<std::string> version();

    // `make tab in window`: a new blank tab at the end of that window,
    // answering its `id`.
    Result<std::string> makeTab(std::int64_t windowID);
    // `make window with properties {…}`: a new front window with one blank
    // tab, answering its `id`. A private window gets a browser context of
    // its own.
    Result<std::int64_t> makeWindow(const NewWindowProperties& properties);

    Result<void> closeTab(std::string_view tabID);
    Result<void> closeWindow(std::int64_t windowID);

    // `set active tab index of window to n`. Activating a tab also raises
    // its window in Chromium, so the window becomes the front one.
    Result<void> setActiveTabIndex(std::int64_t windowID, std::int64_t index);
    // `set index of window to n`; 1 brings it to the front.
    Result<void> setWindowIndex(std::int64_t windowID, std::int64_t index);
    // `set given name of window to …`: the browser has no such name of its
    // own, so it lives here for as long as the window does.
    Result<void> setGivenName(std::int64_t windowID, const std::string& name);
    // `activate`: brings the front window forward.
    Result<void> activate();

    // `set URL of tab`: starts the navigation and returns without waiting for it.
    Result<void> setURL(std::string_view tabID, const std::string& url);
    // `reload`: starts the reload and returns.
    Result<void> reload(std::string_view tabID);

    // `execute javascript`: evaluates the source in the tab's page and
    // answers its completion value as plain JSON: strings, numbers,
    // Booleans, arrays and objects as they are; undefined, null, NaN,
    // ±Infinity and BigInt become null (missing value); -0 becomes 0;
    // functions, DOM nodes, dates, maps and promises become empty objects.
    // A thrown exception is `javascriptException`; a page replaced by a
    // navigation while the source ran is `navigatedAway`.
    Result<nlohmann::json> executeJavascript(std::string_view tabID, const std::string& source);

private:
    struct TabRecord {
        std::string id;
        std::string tabSession;
        std::string pageSession;
        std::string pageTargetId;
        std::optional<std::int64_t> windowID;  // the window that held the tab at the latest look
        std::optional<bool> loading;
        std::uint64_t loadingEvents = 0;
        // On attaching, the page replays the lifecycle of its document so
        // far; whether that included the end of loading decides the state
        // until the first loading event. A page slow to answer has its
        // replay applied once it answers, unless an event came first.
        bool replayedLoaded = false;
        std::shared_ptr<std::shared_future<DevToolsConnection::Result>> lifecycleProbe;
        std::uint64_t probeEvents = 0;
        bool attaching = false;
    };
    // A command's parameters and the session it addresses (none: the browser).
    template <class Command>
    struct Addressed {
        typename Command::Params params;
        std::string session;
    };

    // Lets connection events reach the model without keeping it alive: the
    // model is never destroyed on the connection's reader thread.
    // A page's answer to enabling its lifecycle events, awaited by whichever
    // read needs it.
    using LifecycleProbe = std::shared_ptr<std::shared_future<DevToolsConnection::Result>>;

    struct EventSink {
        std::mutex mutex;
        ChromiumBrowser* browser = nullptr;
    };

    ChromiumBrowser(std::shared_ptr<DevToolsConnection> connection, std::string instance, Options options);
    void subscribe(const std::shared_ptr<DevToolsConnection>& connection);
    void onEvent(const std::string& method, const nlohmann::json& params, const std::string& sessionId);

    std::shared_ptr<DevToolsConnection> connection() const;
    // Commands sent together, answered in order.
    template <class Command>
    std::vector<devtools::Answer<Command>> callAll(const std::vector<Addressed<Command>>& calls,
                                                   std::chrono::milliseconds timeout);
    template <class Command>
    Result<typename Command::Result> call(const typename Command::Params& params, const std::string& session = {});
    // Sends a command whose answer nobody waits for.
    template <class Command>
    void post(const typename Command::Params& params, const std::string& session = {});

    Result<SnapshotPointer> fetchSnapshot(std::uint64_t generation);
    struct TabWindows {
        std::vector<std::optional<std::int64_t>> windows;  // by listed tab; none: closed meanwhile
        std::map<std::int64_t, bool> visible;              // by window: false when minimised
    };
    Result<TabWindows> windowsOfTabs(const std::vector<devtools::TargetInfo>& tabs,
                                     std::vector<std::optional<std::int64_t>> known);
    Result<std::vector<devtools::TargetInfo>> tabTargets();
    Result<ChromiumBrowserSnapshot::TabPlace> findTab(const SnapshotPointer& snapshot, std::string_view tabID);
    void attachTabs(const std::vector<std::string>& targetIds);
    void attachTogether(const std::vector<std::string>& targetIds);
    // The body of `newTabAttacher_`.
    void attachNewTabs();
    static void applyLifecycleReplay(TabRecord& record, const DevToolsConnection::Result& answer);
    // An attached tab's loading state, waiting for its page's answer to the
    // lifecycle probe when no event has told it yet.
    Result<bool> loadingOf(const std::string& targetId);
    Result<std::string> pageSession(const std::string& targetId);
    void forgetSessions(const std::string& targetId);
    void markLoading(const std::string& targetId);
    template <class Command>
    Result<typename Command::Result> pageCall(const std::string& targetId, const typename Command::Params& params,
                                              std::chrono::milliseconds timeout);
    void waitForInitialDocument(const std::string& tabID);
    Result<std::string> waitForNewTab(const std::set<std::string>& before, std::int64_t windowID);
    void moveWindow(const SnapshotPointer& snapshot, std::int64_t windowID, std::size_t position);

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

    // Tabs opened while we are connected, waiting to be attached.
    std::condition_variable newTabsArrived_;
    std::vector<std::string> newTabs_;
    std::shared_future<DevToolsConnection::Result> discovery_;  // the current connection's answer to following tabs
    bool stopping_ = false;
    std::thread newTabAttacher_;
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
