#pragma once

// The live browser model's class, shared by the files that each hold one of
// its concerns: the connection and its events (LiveChromiumConnection.cpp),
// tab sessions and loading state (LiveChromiumSessions.cpp), the snapshot and
// the windows of tabs (LiveChromiumSnapshot.cpp), and the commands on tabs
// and windows (LiveChromiumTabCommands.cpp, LiveChromiumWindowCommands.cpp).

#include "ChromiumBrowser/ChromiumBrowser.h"

#include "DevTools/DevToolsProtocol.h"
#include "Logging/SystemLog.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace navorel {

namespace protocol = devtools;

const SystemLog& chromiumBrowserLog();
// The protocol's answer when the session it addressed is gone.
bool isUnknownSession(const DevToolsError& error);

// The answers to calls already sent on `connection`, in their order, all
// within one time limit.
template <class Command>
std::vector<protocol::Answer<Command>> awaitAll(DevToolsConnection& connection,
                                                std::vector<protocol::Pending<Command>>& pending,
                                                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<protocol::Answer<Command>> answers;
    answers.reserve(pending.size());
    for (auto& call : pending) answers.push_back(protocol::await(connection, call, deadline));
    return answers;
}

// The model over a DevTools connection.
class LiveChromiumBrowser final : public ChromiumBrowser {
public:
    LiveChromiumBrowser(std::shared_ptr<DevToolsConnection> connection, std::string instance, Options options);
    ~LiveChromiumBrowser() override;
    LiveChromiumBrowser(const LiveChromiumBrowser&) = delete;
    LiveChromiumBrowser& operator=(const LiveChromiumBrowser&) = delete;

    void subscribe(const std::shared_ptr<DevToolsConnection>& connection);

    bool isConnected() const override;
    std::string instance() const override;
    void reconnect(std::shared_ptr<DevToolsConnection> connection, std::string instance) override;
    void beginRun() override;
    void endRun() override;
    void invalidate() override;
    std::shared_ptr<void> lookAhead() override;
    Result<std::string> version() override;

    Result<SnapshotPointer> snapshot() override;
    Result<bool> isLoading(std::string_view tabID) override;
    Result<void> setActiveTabIndex(std::int64_t windowID, std::int64_t index) override;
    Result<void> setWindowIndex(std::int64_t windowID, std::int64_t index) override;
    Result<void> setGivenName(std::int64_t windowID, const std::string& name) override;
    Result<void> setURL(std::string_view tabID, const std::string& url) override;
    Result<std::int64_t> makeWindow(const NewWindowProperties& properties) override;
    Result<std::string> makeTab(std::int64_t windowID) override;
    Result<void> closeTab(std::string_view tabID) override;
    Result<void> closeWindow(std::int64_t windowID) override;
    Result<void> activate() override;
    Result<void> quit() override;
    Result<nlohmann::json> executeJavascript(std::string_view tabID, const std::string& source) override;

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

    // A page's answer to enabling its lifecycle events, awaited by whichever
    // read needs it.
    using LifecycleProbe = std::shared_ptr<std::shared_future<DevToolsConnection::Result>>;

    // Lets connection events reach the model without keeping it alive: the
    // model is never destroyed on the connection's reader thread.
    struct EventSink {
        std::mutex mutex;
        LiveChromiumBrowser* browser = nullptr;
    };

    void onEvent(const std::string& method, const nlohmann::json& params, const std::string& sessionId);
    // The tab whose page is on `pageSession` when `frameId` is that page's
    // main frame; called with `mutex_` held.
    TabRecord* mainFrameRecord(const std::string& pageSession, const std::string& frameId);
    // An event's word on the tab's loading, which outranks the lifecycle
    // replay from then on.
    static void tellLoading(TabRecord& record, bool loading);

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
    // The browser's own context; a tab in another one is in a private window.
    Result<std::string> defaultBrowserContext();
    struct TabWindows {
        std::vector<std::optional<std::int64_t>> windows;  // by listed tab; none: closed meanwhile
        std::map<std::int64_t, bool> visible;              // by window: false when minimised
    };
    // The state of windows asked for before the listing came back, by window,
    // on the connection that asked.
    struct EarlyWindowStates {
        std::shared_ptr<DevToolsConnection> connection;
        std::map<std::int64_t, protocol::Pending<protocol::BrowserGetWindowBounds>> calls;
    };
    Result<TabWindows> windowsOfTabs(const std::vector<devtools::TargetInfo>& tabs,
                                     std::vector<std::optional<std::int64_t>> known, EarlyWindowStates& early);
    // The tab listing, from a call already sent when there is one.
    Result<std::vector<devtools::TargetInfo>> tabTargets(
        std::optional<protocol::Pending<protocol::TargetGetTargets>> asked = std::nullopt,
        std::shared_ptr<DevToolsConnection> askedOn = nullptr);
    // Asks every window we know for its state, without waiting.
    EarlyWindowStates askWindowStates();
    // A listing asked for ahead of a run's first look (see `lookAhead`).
    struct ListingAhead {
        std::weak_ptr<void> holder;  // serves while the run that asked holds it
        std::uint64_t generation = 0;
        protocol::Pending<protocol::TargetGetTargets> targets;
        EarlyWindowStates windows;
    };
    static void forget(EarlyWindowStates& states);
    static void forget(ListingAhead& ahead);
    // The listing asked for ahead when it still serves a look at `generation`.
    std::optional<ListingAhead> takeListingAhead(std::uint64_t generation);
    // Forgets the tabs the listing no longer has; answers the window each
    // listed tab was in at the last look.
    std::vector<std::optional<std::int64_t>> forgetClosedTabs(const std::vector<devtools::TargetInfo>& listed,
                                                              std::uint64_t generation);
    SnapshotPointer assembleSnapshot(const std::vector<devtools::TargetInfo>& listed, const TabWindows& places,
                                     const std::string& defaultContext, std::uint64_t generation);
    // Puts the windows in our front-to-back order; called with `mutex_` held.
    SnapshotPointer orderWindows(std::map<std::int64_t, ChromiumWindow>& byId, std::uint64_t generation);
    Result<ChromiumBrowserSnapshot::TabPlace> findTab(const SnapshotPointer& snapshot, std::string_view tabID);
    // The target of a tab as the browser lists it now.
    Result<std::string> targetOf(std::string_view tabID);
    void attachTabs(const std::vector<std::string>& targetIds);
    void attachTogether(const std::vector<std::string>& targetIds);
    // The body of `newTabAttacher_`.
    void attachNewTabs();
    // Asks which window holds each of these tabs, so that the next listing
    // need not ask for every tab that opened since the last one.
    void rememberWindowsOf(const std::vector<std::string>& targetIds);
    static void applyLifecycleReplay(TabRecord& record, const DevToolsConnection::Result& answer);
    // An attached tab's loading state, waiting for its page's answer to the
    // lifecycle probe when no event has told it yet.
    Result<bool> loadingOf(const std::string& targetId);
    Result<std::string> pageSession(const std::string& targetId);
    // The model's failure for a failed DevTools call; `limit` is the one the
    // call was given.
    ChromiumBrowserError browserError(const DevToolsError& error) const { return browserError(error, options_.callTimeout); }
    ChromiumBrowserError browserError(const DevToolsError& error, std::chrono::milliseconds limit) const;
    // A browser that let a call's limit pass, in the words a browser that
    // does not answer its connection gets, so both read the same.
    ChromiumBrowserError notAnswering(std::chrono::milliseconds limit) const;

    void forgetSessions(const std::string& targetId);
    void markLoading(const std::string& targetId);
    template <class Command>
    Result<typename Command::Result> pageCall(const std::string& targetId, const typename Command::Params& params,
                                              std::chrono::milliseconds timeout);
    void waitForInitialDocument(const std::string& tabID);
    // Asks the page of `opener` to open a blank tab named `name`; false when
    // the page could not.
    bool openTabFromPage(const ChromiumTab& opener, const std::string& name);
    // The tab named `name` among those not `before`, once it shows in the window.
    Result<std::string> waitForNamedTab(const std::set<std::string>& before, std::int64_t windowID, const std::string& name);
    // A tab the browser makes on its own, when it lands in `window`.
    Result<std::string> openTabThroughBrowser(const ChromiumWindow& window, const ChromiumTab& opener);
    void moveWindow(const SnapshotPointer& snapshot, std::int64_t windowID, std::size_t position);

    const Options options_;
    const std::shared_ptr<EventSink> sink_ = std::make_shared<EventSink>();
    mutable std::mutex mutex_;
    std::condition_variable sessionsChanged_;
    std::shared_ptr<DevToolsConnection> connection_;
    std::optional<ListingAhead> listingAhead_;  // guarded by mutex_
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

template <class Command>
std::vector<protocol::Answer<Command>> LiveChromiumBrowser::callAll(const std::vector<Addressed<Command>>& calls,
                                                                    std::chrono::milliseconds timeout) {
    auto c = connection();
    std::vector<protocol::Pending<Command>> pending;
    pending.reserve(calls.size());
    for (const auto& call : calls) pending.push_back(protocol::send<Command>(*c, call.params, call.session));
    return awaitAll(*c, pending, timeout);
}

template <class Command>
LiveChromiumBrowser::Result<typename Command::Result> LiveChromiumBrowser::call(const typename Command::Params& params,
                                                                                const std::string& session) {
    auto answer = protocol::call<Command>(*connection(), params, session, options_.callTimeout);
    if (!answer) return std::unexpected(browserError(answer.error()));
    return std::move(*answer);
}

template <class Command>
void LiveChromiumBrowser::post(const typename Command::Params& params, const std::string& session) {
    protocol::post<Command>(*connection(), params, session);
}

template <class Command>
LiveChromiumBrowser::Result<typename Command::Result> LiveChromiumBrowser::pageCall(const std::string& targetId,
                                                                                    const typename Command::Params& params,
                                                                                    std::chrono::milliseconds timeout) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto session = pageSession(targetId);
        if (!session) return std::unexpected(session.error());
        auto answer = protocol::call<Command>(*connection(), params, *session, timeout);
        if (answer) return std::move(*answer);
        // A session can end between two calls (the tab's page was swapped);
        // the tab itself may still be there.
        if (!isUnknownSession(answer.error()) || attempt == 1) return std::unexpected(browserError(answer.error(), timeout));
        forgetSessions(targetId);
    }
    return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::tabNotFound, targetId});
}

} // namespace navorel
