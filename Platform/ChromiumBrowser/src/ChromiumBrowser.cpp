#include "ChromiumBrowser/ChromiumBrowser.h"

#include "DevTools/DevToolsProtocol.h"
#include "Logging/SystemLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace navorel {

namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;
namespace protocol = devtools;

constexpr auto newTabTimeout = 3s;

const SystemLog& logger() {
    static const SystemLog log("ChromiumBrowser");
    return log;
}

ChromiumBrowserError browserError(const DevToolsError& error) {
    switch (error.kind) {
    case DevToolsError::Kind::connectFailed:
    case DevToolsError::Kind::connectionClosed:
        return {ChromiumBrowserError::Kind::browserGone, error.message};
    case DevToolsError::Kind::sessionClosed:
        return {ChromiumBrowserError::Kind::tabNotFound, error.message};
    case DevToolsError::Kind::timedOut:
        return {ChromiumBrowserError::Kind::timedOut, error.message};
    case DevToolsError::Kind::protocolError:
        break;
    }
    return {ChromiumBrowserError::Kind::protocolError, error.message};
}

// The protocol's answer when the session it addressed is gone.
bool isUnknownSession(const DevToolsError& error) {
    return error.kind == DevToolsError::Kind::protocolError && error.code == -32001;
}

bool rememberedWindowsAgree(const std::vector<protocol::TargetInfo>& tabs,
                            const std::vector<std::optional<std::int64_t>>& windows) {
    struct Strip {
        std::set<int> places;
        int active = 0;
        std::size_t tabs = 0;
    };
    std::map<std::int64_t, Strip> strips;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const auto place = tabs[i].embedderData.tabStripIndex;
        if (!windows[i] || !place) return false;
        Strip& strip = strips[*windows[i]];
        strip.places.insert(*place);
        strip.active += tabs[i].embedderData.tabActive ? 1 : 0;
        ++strip.tabs;
    }
    for (const auto& [window, strip] : strips) {
        if (strip.active != 1 || strip.places.size() != strip.tabs || *strip.places.begin() != 0 ||
            *strip.places.rbegin() != static_cast<int>(strip.tabs) - 1)
            return false;
    }
    return true;
}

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

json plainValue(const protocol::RemoteObject& remote) {
    if (remote.unserializableValue) return *remote.unserializableValue == "-0" ? json(0) : json(nullptr);
    if (remote.type == "undefined") return nullptr;
    return remote.value;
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
    Result<void> reload(std::string_view tabID) override;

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
    Result<ChromiumBrowserSnapshot::TabPlace> findTab(const SnapshotPointer& snapshot, std::string_view tabID);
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

} // namespace

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::create(std::shared_ptr<DevToolsConnection> connection,
                                                         std::string instance, Options options) {
    auto browser = std::make_shared<LiveChromiumBrowser>(connection, std::move(instance), options);
    browser->subscribe(connection);
    return browser;
}

LiveChromiumBrowser::LiveChromiumBrowser(std::shared_ptr<DevToolsConnection> connection, std::string instance, Options options)
    : options_(options), connection_(std::move(connection)), instance_(std::move(instance)) {
    sink_->browser = this;
    newTabAttacher_ = std::thread([this] { attachNewTabs(); });
}

LiveChromiumBrowser::~LiveChromiumBrowser() {
    {
        // Waits for an event being handled right now.
        std::lock_guard lock(sink_->mutex);
        sink_->browser = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        newTabsArrived_.notify_all();
    }
    newTabAttacher_.join();
    std::lock_guard lock(mutex_);
    if (connection_) connection_->removeEventHandler(handlerToken_);
}

void LiveChromiumBrowser::subscribe(const std::shared_ptr<DevToolsConnection>& connection) {
    const int token = connection->addEventHandler(
        [sink = sink_](const std::string& method, const json& params, const std::string& sessionId) {
            std::lock_guard lock(sink->mutex);
            if (sink->browser) sink->browser->onEvent(method, params, sessionId);
        });
    {
        std::lock_guard lock(mutex_);
        handlerToken_ = token;
    }
    // The protocol's target list does not say whether a tab is loading; only
    // the tab's page can. A tab that opens while we are connected is
    // attached as it opens, so no read waits for it later. The tabs open
    // now are reported before the answer and left to the first read, which
    // attaches them together: an event counts once the answer has come.
    auto discovering =
        protocol::send<protocol::TargetSetDiscoverTargets>(*connection, {.discover = true, .filter = {{.type = "tab"}}});
    std::shared_future<DevToolsConnection::Result> answer = discovering.call.answer.share();
    {
        std::lock_guard lock(mutex_);
        discovery_ = answer;
    }
    if (answer.wait_for(options_.callTimeout) != std::future_status::ready) connection->abandon(discovering.call.id);
}

void LiveChromiumBrowser::attachNewTabs() {
    std::unique_lock lock(mutex_);
    while (true) {
        newTabsArrived_.wait(lock, [&] { return stopping_ || !newTabs_.empty(); });
        if (stopping_) return;
        auto opened = std::exchange(newTabs_, {});
        for (const auto& id : opened) tabs_[id].id = id;
        lock.unlock();
        attachTabs(opened);
        rememberWindowsOf(opened);
        lock.lock();
    }
}

void LiveChromiumBrowser::rememberWindowsOf(const std::vector<std::string>& targetIds) {
    std::vector<Addressed<protocol::BrowserGetWindowForTarget>> lookups;
    for (const auto& id : targetIds) lookups.push_back({{.targetId = id}});
    auto answers = callAll(lookups, options_.callTimeout);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < targetIds.size(); ++i) {
        auto record = tabs_.find(targetIds[i]);
        // A listing meanwhile knows better; a tab closed meanwhile has no answer.
        if (!answers[i] || record == tabs_.end() || record->second.windowID) continue;
        record->second.windowID = answers[i]->windowId;
    }
}

bool LiveChromiumBrowser::isConnected() const {
    auto c = connection();
    return c && c->isOpen();
}

std::string LiveChromiumBrowser::instance() const {
    std::lock_guard lock(mutex_);
    return instance_;
}

void LiveChromiumBrowser::reconnect(std::shared_ptr<DevToolsConnection> connection, std::string instance) {
    {
        std::lock_guard lock(mutex_);
        if (connection_) connection_->removeEventHandler(handlerToken_);
        connection_ = connection;
        discovery_ = {};
        newTabs_.clear();
        // Sessions end with the connection that opened them.
        sessionTabs_.clear();
        for (auto& [target, record] : tabs_) {
            record.tabSession.clear();
            record.pageSession.clear();
            record.loading.reset();
            record.lifecycleProbe.reset();
        }
        if (instance != instance_) {
            // Another browser process: its windows and tabs are new.
            tabs_.clear();
            windowOrder_.clear();
            windowsListed_ = false;
            givenNames_.clear();
            closing_.clear();
            defaultContext_.clear();
            instance_ = std::move(instance);
        }
        ++generation_;
        cached_.reset();
    }
    subscribe(connection);
}

std::shared_ptr<DevToolsConnection> LiveChromiumBrowser::connection() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

void LiveChromiumBrowser::beginRun() {
    std::lock_guard lock(mutex_);
    if (runDepth_++ == 0) cached_.reset();
}

void LiveChromiumBrowser::endRun() {
    std::lock_guard lock(mutex_);
    if (runDepth_ > 0 && --runDepth_ == 0) cached_.reset();
}

void LiveChromiumBrowser::invalidate() {
    std::lock_guard lock(mutex_);
    ++generation_;
    cached_.reset();
}

std::shared_ptr<void> LiveChromiumBrowser::lookAhead() {
    auto holder = std::make_shared<char>();
    ListingAhead ahead;
    ahead.holder = holder;
    {
        // Taken before asking: a change of ours while the listing travels
        // makes it too old.
        std::lock_guard lock(mutex_);
        ahead.generation = generation_;
    }
    ahead.windows = askWindowStates();
    ahead.targets = protocol::send<protocol::TargetGetTargets>(*ahead.windows.connection, {.filter = {{.type = "tab"}}});
    std::optional<ListingAhead> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(listingAhead_, std::move(ahead));
    }
    if (replaced) forget(*replaced);
    return holder;
}

LiveChromiumBrowser::EarlyWindowStates LiveChromiumBrowser::askWindowStates() {
    EarlyWindowStates early{connection(), {}};
    std::set<std::int64_t> remembered;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [targetId, record] : tabs_)
            if (record.windowID) remembered.insert(*record.windowID);
    }
    for (std::int64_t window : remembered)
        early.calls.emplace(window, protocol::send<protocol::BrowserGetWindowBounds>(*early.connection, {.windowId = window}));
    return early;
}

void LiveChromiumBrowser::forget(EarlyWindowStates& states) {
    for (auto& [window, pending] : states.calls) states.connection->abandon(pending.call.id);
    states.calls.clear();
}

void LiveChromiumBrowser::forget(ListingAhead& ahead) {
    ahead.windows.connection->abandon(ahead.targets.call.id);
    forget(ahead.windows);
}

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

// ---------------------------------------------------------------------------
// Snapshots

LiveChromiumBrowser::Result<std::vector<protocol::TargetInfo>> LiveChromiumBrowser::tabTargets(
    std::optional<protocol::Pending<protocol::TargetGetTargets>> asked, std::shared_ptr<DevToolsConnection> askedOn) {
    const auto c = asked ? askedOn : connection();
    auto pending = asked ? std::move(*asked) : protocol::send<protocol::TargetGetTargets>(*c, {.filter = {{.type = "tab"}}});
    auto answer = protocol::await(*c, pending, std::chrono::steady_clock::now() + options_.callTimeout);
    if (!answer) return std::unexpected(browserError(answer.error()));
    std::erase_if(answer->targetInfos, [](const protocol::TargetInfo& info) { return info.type != "tab" || info.targetId.empty(); });
    return std::move(answer->targetInfos);
}

LiveChromiumBrowser::Result<LiveChromiumBrowser::SnapshotPointer> LiveChromiumBrowser::snapshot() {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (runDepth_ > 0 && cached_) return cached_;
        generation = generation_;
    }
    auto fresh = fetchSnapshot(generation);
    if (!fresh) return fresh;
    std::lock_guard lock(mutex_);
    if (runDepth_ > 0 && generation == generation_) cached_ = *fresh;
    return fresh;
}

LiveChromiumBrowser::Result<LiveChromiumBrowser::SnapshotPointer> LiveChromiumBrowser::fetchSnapshot(std::uint64_t generation) {
    std::string defaultContext;
    {
        std::lock_guard lock(mutex_);
        defaultContext = defaultContext_;
    }
    if (defaultContext.empty()) {
        auto contexts = call<protocol::TargetGetBrowserContexts>({});
        if (!contexts) return std::unexpected(contexts.error());
        defaultContext = contexts->defaultBrowserContextId;
        std::lock_guard lock(mutex_);
        defaultContext_ = defaultContext;
    }

    // A listing asked for ahead serves while the run that asked holds it and
    // nothing of ours changed the browser since; the first look takes it.
    std::optional<ListingAhead> ahead;
    {
        std::lock_guard lock(mutex_);
        ahead = std::exchange(listingAhead_, std::nullopt);
    }
    if (ahead && (ahead->holder.expired() || ahead->generation != generation || ahead->windows.connection != connection())) {
        forget(*ahead);
        ahead.reset();
    }

    // The windows we know are asked for their state along with the listing:
    // when the listing agrees with what we know, those answers are all the
    // windows need, and the browser answers both in one wait.
    EarlyWindowStates early = ahead ? std::move(ahead->windows) : askWindowStates();
    // Whatever was not waited for is forgotten, on every way out.
    struct Forget {
        EarlyWindowStates& early;
        ~Forget() { LiveChromiumBrowser::forget(early); }
    } forgetLeftovers{early};

    auto listed = ahead ? tabTargets(std::move(ahead->targets), early.connection) : tabTargets();
    if (!listed) return std::unexpected(listed.error());
    std::vector<std::optional<std::int64_t>> knownWindows;
    {
        std::lock_guard lock(mutex_);
        std::set<std::string> present;
        for (const auto& target : *listed) present.insert(target.targetId);
        std::erase_if(closing_, [&](const std::string& id) { return !present.contains(id); });
        // Closed tabs are forgotten; the browser never gives their ids to another tab.
        // A listing older than a tab we made meanwhile forgets nothing, nor
        // one older than a tab being attached as it opens.
        for (auto record = tabs_.begin(); generation == generation_ && record != tabs_.end();) {
            if (present.contains(record->first) || record->second.attaching) {
                ++record;
                continue;
            }
            sessionTabs_.erase(record->second.tabSession);
            sessionTabs_.erase(record->second.pageSession);
            record = tabs_.erase(record);
        }
        for (const auto& target : *listed) {
            const auto record = tabs_.find(target.targetId);
            knownWindows.push_back(record != tabs_.end() ? record->second.windowID : std::nullopt);
        }
    }
    auto places = windowsOfTabs(*listed, knownWindows, early);
    if (!places) return std::unexpected(places.error());

    struct Row {
        const protocol::TargetInfo* target;
        std::int64_t windowID;
        int stripIndex;
    };
    std::vector<Row> rows;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < listed->size(); ++i) {
            const auto& target = (*listed)[i];
            if (!places->windows[i] || closing_.contains(target.targetId)) continue;
            rows.push_back({&target, *places->windows[i], target.embedderData.tabStripIndex.value_or(static_cast<int>(i))});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.windowID != b.windowID ? a.windowID < b.windowID : a.stripIndex < b.stripIndex;
    });

    auto snapshot = std::make_shared<ChromiumBrowserSnapshot>();
    std::lock_guard lock(mutex_);
    std::map<std::int64_t, ChromiumWindow> byId;
    for (const auto& row : rows) {
        const auto& target = *row.target;
        const std::string& targetId = target.targetId;
        auto& record = tabs_[targetId];
        record.id = targetId;
        record.windowID = row.windowID;

        auto& window = byId[row.windowID];
        window.id = row.windowID;
        const auto state = places->visible.find(row.windowID);
        window.visible = state == places->visible.end() || state->second;
        ChromiumTab tab;
        tab.id = record.id;
        tab.targetId = targetId;
        tab.browserContextId = target.browserContextId;
        tab.windowID = row.windowID;
        tab.index = static_cast<std::int64_t>(window.tabs.size()) + 1;
        tab.title = target.title;
        tab.url = target.url;
        tab.active = target.embedderData.tabActive;
        if (!defaultContext.empty() && tab.browserContextId != defaultContext) window.incognito = true;
        if (tab.active) window.activeTabIndex = tab.index;
        window.tabs.push_back(std::move(tab));
    }

    // Front-to-back order is ours to keep. Windows we have not seen before
    // were opened since we last looked, so they are in front, the newest
    // first; at the first look they were there before anything we did, so
    // they go behind the windows we made or raised. A listing older than a
    // change of ours (a window made meanwhile) forgets nothing.
    if (generation == generation_) {
        std::erase_if(windowOrder_, [&](std::int64_t id) { return !byId.contains(id); });
        std::erase_if(givenNames_, [&](const auto& entry) { return !byId.contains(entry.first); });
    }
    std::vector<std::int64_t> unseen;
    for (const auto& [id, window] : byId) {
        if (std::find(windowOrder_.begin(), windowOrder_.end(), id) == windowOrder_.end()) unseen.push_back(id);
    }
    std::sort(unseen.rbegin(), unseen.rend());
    windowOrder_.insert(windowsListed_ ? windowOrder_.begin() : windowOrder_.end(), unseen.begin(), unseen.end());
    windowsListed_ = true;

    for (std::int64_t id : windowOrder_) {
        auto found = byId.find(id);
        if (found == byId.end()) continue;
        auto& window = found->second;
        window.index = static_cast<std::int64_t>(snapshot->windows.size()) + 1;
        if (window.activeTabIndex == 0 && !window.tabs.empty()) window.activeTabIndex = 1;
        if (auto name = givenNames_.find(id); name != givenNames_.end()) window.givenName = name->second;
        const ChromiumTab* active = window.activeTab();
        window.title = !window.givenName.empty() ? window.givenName : active ? active->title : std::string();
        snapshot->windows.push_back(std::move(window));
    }
    snapshot->buildIndex();
    return SnapshotPointer(std::move(snapshot));
}

LiveChromiumBrowser::Result<LiveChromiumBrowser::TabWindows>
LiveChromiumBrowser::windowsOfTabs(const std::vector<protocol::TargetInfo>& tabs, std::vector<std::optional<std::int64_t>> known,
                                   EarlyWindowStates& early) {
    // The protocol names a tab's window only one tab at a time. A tab stays
    // in its window unless the listing says otherwise, so new tabs are asked
    // about, and every tab only when the listing contradicts what we know.
    TabWindows found;
    found.windows = std::move(known);
    std::vector<bool> asked(tabs.size(), false);
    auto ask = [&](auto&& chosen) -> Result<void> {
        std::vector<std::size_t> which;
        std::vector<Addressed<protocol::BrowserGetWindowForTarget>> lookups;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            if (asked[i] || !chosen(i)) continue;
            asked[i] = true;
            which.push_back(i);
            lookups.push_back({{.targetId = tabs[i].targetId}});
        }
        auto answers = callAll(lookups, options_.callTimeout);
        for (std::size_t k = 0; k < which.size(); ++k) {
            auto& window = found.windows[which[k]];
            window.reset();
            if (!answers[k]) {
                const auto kind = answers[k].error().kind;
                if (kind == DevToolsError::Kind::connectionClosed || kind == DevToolsError::Kind::timedOut) {
                    return std::unexpected(browserError(answers[k].error()));
                }
                continue;  // closed between the listing and the lookup
            }
            window = answers[k]->windowId;
            found.visible[*window] = answers[k]->bounds.windowState != "minimized";
        }
        return {};
    };
    if (auto done = ask([&](std::size_t i) { return !found.windows[i]; }); !done) return std::unexpected(done.error());

    bool trusted = rememberedWindowsAgree(tabs, found.windows);
    if (trusted) {
        // A window's state changes on its own: the windows no answer covered
        // are asked for theirs, which also tells whether they are still there.
        std::vector<std::int64_t> unasked;
        for (const auto& window : found.windows) {
            if (!found.visible.contains(*window) &&
                std::find(unasked.begin(), unasked.end(), *window) == unasked.end())
                unasked.push_back(*window);
        }
        // Answers already asked for on this connection are taken as they come.
        const auto c = connection();
        const bool sameConnection = c == early.connection;
        std::vector<protocol::Pending<protocol::BrowserGetWindowBounds>> states;
        for (std::int64_t window : unasked) {
            auto asked = sameConnection ? early.calls.extract(window) : decltype(early.calls)::node_type();
            states.push_back(asked ? std::move(asked.mapped())
                                   : protocol::send<protocol::BrowserGetWindowBounds>(*c, {.windowId = window}));
        }
        const auto answers = awaitAll(*c, states, options_.callTimeout);
        for (std::size_t k = 0; k < unasked.size(); ++k) {
            if (!answers[k]) {
                const auto kind = answers[k].error().kind;
                if (kind == DevToolsError::Kind::connectionClosed || kind == DevToolsError::Kind::timedOut) {
                    return std::unexpected(browserError(answers[k].error()));
                }
                trusted = false;  // the window went, so its tabs are elsewhere
                continue;
            }
            found.visible[unasked[k]] = answers[k]->bounds.windowState != "minimized";
        }
    }
    if (!trusted) {
        if (auto done = ask([](std::size_t) { return true; }); !done) return std::unexpected(done.error());
    }
    return found;
}

LiveChromiumBrowser::Result<ChromiumBrowserSnapshot::TabPlace> LiveChromiumBrowser::findTab(const SnapshotPointer& snapshot,
                                                                                   std::string_view tabID) {
    auto place = snapshot->tab(tabID);
    if (!place) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::tabNotFound, std::string(tabID)});
    return *place;
}

// ---------------------------------------------------------------------------
// Page sessions

void LiveChromiumBrowser::onEvent(const std::string& method, const json& params, const std::string& sessionId) {
    if (auto created = protocol::eventAs<protocol::TargetTargetCreated>(method, params)) {
        if (!sessionId.empty() || created->targetInfo.type != "tab") return;
        std::lock_guard lock(mutex_);
        if (!discovery_.valid() || discovery_.wait_for(0s) != std::future_status::ready || !discovery_.get()) return;
        newTabs_.push_back(created->targetInfo.targetId);
        newTabsArrived_.notify_one();
    } else if (auto attached = protocol::eventAs<protocol::TargetAttachedToTarget>(method, params)) {
        // A tab session reports the page it holds, again whenever the tab's
        // page is swapped for another.
        if (sessionId.empty() || attached->targetInfo.type != "page") return;
        std::lock_guard lock(mutex_);
        auto owner = sessionTabs_.find(sessionId);
        if (owner == sessionTabs_.end()) return;
        auto record = tabs_.find(owner->second);
        if (record == tabs_.end() || record->second.tabSession != sessionId) return;
        if (!record->second.pageSession.empty()) sessionTabs_.erase(record->second.pageSession);
        record->second.pageSession = attached->sessionId;
        record->second.pageTargetId = attached->targetInfo.targetId;
        sessionTabs_[record->second.pageSession] = owner->second;
        sessionsChanged_.notify_all();
    } else if (auto detachedFrom = protocol::eventAs<protocol::TargetDetachedFromTarget>(method, params)) {
        const std::string& detached = detachedFrom->sessionId;
        std::lock_guard lock(mutex_);
        auto owner = sessionTabs_.find(detached);
        if (owner == sessionTabs_.end()) return;
        auto record = tabs_.find(owner->second);
        sessionTabs_.erase(owner);
        if (record == tabs_.end()) return;
        if (record->second.tabSession == detached) {
            sessionTabs_.erase(record->second.pageSession);
            record->second.tabSession.clear();
            record->second.pageSession.clear();
            record->second.loading.reset();
            record->second.lifecycleProbe.reset();
        } else if (record->second.pageSession == detached) {
            record->second.pageSession.clear();
            record->second.loading.reset();
            record->second.lifecycleProbe.reset();
        }
        sessionsChanged_.notify_all();
    } else if (method == protocol::PageFrameStartedLoading::method || method == protocol::PageFrameStoppedLoading::method) {
        // Both events name the frame alone.
        auto frame = protocol::decode<protocol::FrameID>(params, method);
        if (!frame) return;
        const bool started = method == protocol::PageFrameStartedLoading::method;
        std::lock_guard lock(mutex_);
        auto owner = sessionTabs_.find(sessionId);
        if (owner == sessionTabs_.end()) return;
        auto record = tabs_.find(owner->second);
        if (record == tabs_.end() || record->second.pageSession != sessionId) return;
        // A page target's id is its main frame's id; subframes load on their own.
        if (frame->frameId != record->second.pageTargetId) return;
        record->second.loading = started;
        record->second.lifecycleProbe.reset();
        ++record->second.loadingEvents;
    } else if (auto lifecycle = protocol::eventAs<protocol::PageLifecycleEvent>(method, params)) {
        if (lifecycle->name != "load" && lifecycle->name != "networkIdle") return;
        std::lock_guard lock(mutex_);
        auto owner = sessionTabs_.find(sessionId);
        if (owner == sessionTabs_.end()) return;
        auto record = tabs_.find(owner->second);
        if (record == tabs_.end() || record->second.pageSession != sessionId) return;
        if (lifecycle->frameId == record->second.pageTargetId) record->second.replayedLoaded = true;
    }
}

void LiveChromiumBrowser::attachTabs(const std::vector<std::string>& requested) {
    // A tab already on its way (in the background, or for another read) is
    // waited for rather than attached twice.
    std::vector<std::string> ours;
    std::vector<std::string> underway;
    {
        std::lock_guard lock(mutex_);
        for (const auto& id : requested) {
            auto record = tabs_.find(id);
            if (record == tabs_.end()) continue;
            if (record->second.attaching) {
                underway.push_back(id);
            } else {
                record->second.attaching = true;
                ours.push_back(id);
            }
        }
    }
    attachTogether(ours);
    std::unique_lock lock(mutex_);
    for (const auto& id : ours) {
        if (auto record = tabs_.find(id); record != tabs_.end()) record->second.attaching = false;
    }
    sessionsChanged_.notify_all();
    sessionsChanged_.wait_for(lock, options_.callTimeout, [&] {
        return std::none_of(underway.begin(), underway.end(), [&](const std::string& id) {
            auto record = tabs_.find(id);
            return record != tabs_.end() && record->second.attaching;
        });
    });
}

void LiveChromiumBrowser::attachTogether(const std::vector<std::string>& targetIds) {
    if (targetIds.empty()) return;

    std::vector<Addressed<protocol::TargetAttachToTarget>> attach;
    for (const auto& id : targetIds) attach.push_back({{.targetId = id}});
    auto attached = callAll(attach, options_.callTimeout);

    std::vector<Addressed<protocol::TargetSetAutoAttach>> autoAttach;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < targetIds.size(); ++i) {
            const std::string session = attached[i] ? attached[i]->sessionId : std::string();
            auto record = tabs_.find(targetIds[i]);
            if (session.empty() || record == tabs_.end()) continue;
            if (!record->second.tabSession.empty()) sessionTabs_.erase(record->second.tabSession);
            record->second.tabSession = session;
            record->second.pageSession.clear();
            sessionTabs_[session] = targetIds[i];
            autoAttach.push_back({{}, session});
        }
    }
    // The browser reports a tab's page before it answers the auto-attach, so
    // a tab without a page session by then has no page yet (the browser
    // keeps a few such tabs of its own).
    callAll(autoAttach, options_.callTimeout);

    struct Probe {
        std::string targetId;
        std::string pageSession;
        std::uint64_t loadingEvents;
    };
    std::vector<Probe> probes;
    {
        std::lock_guard lock(mutex_);
        for (const auto& id : targetIds) {
            auto record = tabs_.find(id);
            if (record == tabs_.end() || record->second.pageSession.empty()) continue;
            probes.push_back({id, record->second.pageSession, record->second.loadingEvents});
        }
    }

    // Loading is followed through the page's events from here on. Until the
    // first one, the page's replay of its document's lifecycle tells: a page
    // that finished its load event, or whose network went idle, has stopped
    // loading (a document can stay "interactive" for good, waiting on
    // nothing). The replay arrives before the answer that enables it; the
    // stream is switched off again right after.
    auto c = connection();
    std::vector<LifecycleProbe> pending;
    {
        std::lock_guard lock(mutex_);
        for (const auto& probe : probes) {
            if (auto record = tabs_.find(probe.targetId); record != tabs_.end()) record->second.replayedLoaded = false;
        }
    }
    for (const auto& probe : probes) {
        protocol::post<protocol::PageEnable>(*c, {}, probe.pageSession);
        auto enabling = protocol::send<protocol::PageSetLifecycleEventsEnabled>(*c, {.enabled = true}, probe.pageSession);
        pending.push_back(std::make_shared<std::shared_future<DevToolsConnection::Result>>(enabling.call.answer.share()));
        protocol::post<protocol::PageSetLifecycleEventsEnabled>(*c, {.enabled = false}, probe.pageSession);
    }
    // The answers are waited for by the reads that need them.
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        auto record = tabs_.find(probes[i].targetId);
        if (record == tabs_.end() || record->second.pageSession != probes[i].pageSession) continue;
        if (record->second.loadingEvents != probes[i].loadingEvents) continue;  // an event has told already
        record->second.lifecycleProbe = pending[i];
        record->second.probeEvents = probes[i].loadingEvents;
        record->second.loading.reset();
    }
}

void LiveChromiumBrowser::applyLifecycleReplay(TabRecord& record, const DevToolsConnection::Result& answer) {
    record.loading = !(answer && record.replayedLoaded);
}

LiveChromiumBrowser::Result<bool> LiveChromiumBrowser::loadingOf(const std::string& targetId) {
    LifecycleProbe probe;
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        auto record = tabs_.find(targetId);
        if (record == tabs_.end()) return false;
        probe = record->second.lifecycleProbe;
        known = record->second.loading.has_value();
    }
    // The state is the page's own answer, however busy the browser is with
    // a batch of hundreds. A page between two documents answers once the
    // next one commits, which takes as long as its server does: one whose
    // answer has not come within a call's time limit is loading until it
    // comes.
    if (probe && !known) probe->wait_for(options_.callTimeout);
    std::lock_guard lock(mutex_);
    if (!connection_->isOpen()) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::browserGone, {}});
    auto record = tabs_.find(targetId);
    if (record == tabs_.end()) return false;
    auto& tab = record->second;
    if (tab.lifecycleProbe && tab.lifecycleProbe == probe && tab.loadingEvents == tab.probeEvents) {
        if (probe->wait_for(0s) == std::future_status::ready) {
            applyLifecycleReplay(tab, probe->get());
            tab.lifecycleProbe.reset();
        } else {
            tab.loading = true;
        }
    }
    return tab.loading.value_or(false);
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::pageSession(const std::string& targetId) {
    {
        std::lock_guard lock(mutex_);
        auto record = tabs_.find(targetId);
        if (record != tabs_.end() && !record->second.pageSession.empty()) return record->second.pageSession;
    }
    attachTabs({targetId});
    std::lock_guard lock(mutex_);
    auto record = tabs_.find(targetId);
    if (record != tabs_.end() && !record->second.pageSession.empty()) return record->second.pageSession;
    if (!connection_->isOpen()) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::browserGone, {}});
    return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::tabNotFound,
                                                record != tabs_.end() ? record->second.id : targetId});
}

void LiveChromiumBrowser::forgetSessions(const std::string& targetId) {
    std::lock_guard lock(mutex_);
    auto record = tabs_.find(targetId);
    if (record == tabs_.end()) return;
    sessionTabs_.erase(record->second.tabSession);
    sessionTabs_.erase(record->second.pageSession);
    record->second.tabSession.clear();
    record->second.pageSession.clear();
    record->second.loading.reset();
    record->second.lifecycleProbe.reset();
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
        if (!isUnknownSession(answer.error()) || attempt == 1) return std::unexpected(browserError(answer.error()));
        forgetSessions(targetId);
    }
    return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::tabNotFound, targetId});
}

// ---------------------------------------------------------------------------
// Reads

LiveChromiumBrowser::Result<bool> LiveChromiumBrowser::isLoading(std::string_view tabID) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabID);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;

    std::vector<std::string> unattached;
    {
        std::lock_guard lock(mutex_);
        auto record = tabs_.find(targetId);
        if (record == tabs_.end() || record->second.pageSession.empty()) {
            // Scripts read every tab's loading state in turn: the tabs not yet
            // attached are attached together, once.
            for (const auto& window : (*current)->windows) {
                for (const auto& tab : window.tabs) {
                    auto other = tabs_.find(tab.targetId);
                    if (other != tabs_.end() && other->second.pageSession.empty()) unattached.push_back(tab.targetId);
                }
            }
            if (std::find(unattached.begin(), unattached.end(), targetId) == unattached.end()) unattached.push_back(targetId);
        }
    }
    attachTabs(unattached);
    return loadingOf(targetId);
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::version() {
    auto answer = call<protocol::BrowserGetVersion>({});
    if (!answer) return std::unexpected(answer.error());
    const std::string& product = answer->product;
    const auto slash = product.find('/');
    return slash == std::string::npos ? product : product.substr(slash + 1);
}

LiveChromiumBrowser::Result<json> LiveChromiumBrowser::executeJavascript(std::string_view tabID, const std::string& source) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabID);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;

    auto answer = pageCall<protocol::RuntimeEvaluate>(
        targetId, {.expression = source, .returnByValue = true, .awaitPromise = false, .objectGroup = "navorel"},
        options_.javascriptTimeout);
    if (!answer) {
        auto error = answer.error();
        // The renderer that ran the source was replaced by a navigation.
        if (error.kind == ChromiumBrowserError::Kind::protocolError &&
            error.detail.find("navigated or closed") != std::string::npos) {
            error.kind = ChromiumBrowserError::Kind::navigatedAway;
        }
        if (error.kind == ChromiumBrowserError::Kind::tabNotFound) error.detail = std::string(tabID);
        return std::unexpected(error);
    }
    if (const auto& details = answer->exceptionDetails) {
        std::string text = details->exception ? details->exception->description : std::string();
        if (text.empty()) text = details->text;
        // The thrown value stays referenced in the page until released.
        if (auto session = pageSession(targetId)) post<protocol::RuntimeReleaseObjectGroup>({.objectGroup = "navorel"}, *session);
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::javascriptException, text});
    }
    return plainValue(answer->result);
}

// ---------------------------------------------------------------------------
// Commands

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::waitForNewTab(const std::set<std::string>& before,
                                                                   std::int64_t windowID) {
    const auto deadline = std::chrono::steady_clock::now() + newTabTimeout;
    std::set<std::string> elsewhere;
    while (true) {
        auto targets = tabTargets();
        if (!targets) return std::unexpected(targets.error());
        std::vector<std::string> fresh;
        for (const auto& target : *targets) {
            if (!before.contains(target.targetId) && !elsewhere.contains(target.targetId)) fresh.push_back(target.targetId);
        }
        std::vector<Addressed<protocol::BrowserGetWindowForTarget>> lookups;
        for (const auto& id : fresh) lookups.push_back({{.targetId = id}});
        auto windows = callAll(lookups, options_.callTimeout);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (!windows[i]) continue;
            if (windows[i]->windowId != windowID) {
                elsewhere.insert(fresh[i]);
                continue;
            }
            std::lock_guard lock(mutex_);
            auto& record = tabs_[fresh[i]];
            record.id = fresh[i];
            ++generation_;
            cached_.reset();
            return record.id;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::timedOut, "make tab"});
        }
        std::this_thread::sleep_for(10ms);
    }
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::makeTab(std::int64_t windowID) {
    invalidate();
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    const ChromiumTab* opener = window->activeTab() ? window->activeTab() : &window->tabs.front();

    auto listed = tabTargets();
    if (!listed) return std::unexpected(listed.error());
    std::set<std::string> before;
    for (const auto& target : *listed) before.insert(target.targetId);

    // The protocol opens new tabs in whichever window the browser last
    // activated, which need not be this one; a tab opened from a page of this
    // window lands in this window. The page's own world may have replaced
    // window.open, so it runs in a world of ours.
    bool opened = false;
    if (auto session = pageSession(opener->targetId)) {
        std::string frame;
        {
            std::lock_guard lock(mutex_);
            frame = tabs_[opener->targetId].pageTargetId;
        }
        auto world = call<protocol::PageCreateIsolatedWorld>({.frameId = frame, .worldName = "navorel"}, *session);
        if (world) {
            auto run = call<protocol::RuntimeEvaluate>(
                {.expression = "window.open('about:blank', '_blank', 'noopener'); undefined",
                 .userGesture = true,
                 .contextId = world->executionContextId},
                *session);
            opened = run && !run->exceptionDetails;
        }
    }
    if (!opened) {
        logger().info("Opening a tab from the window's page failed; asking the browser for one");
        protocol::TargetCreateTarget::Params params{.url = "about:blank"};
        if (window->incognito) params.browserContextId = opener->browserContextId;
        auto created = call<protocol::TargetCreateTarget>(params);
        if (!created) return std::unexpected(created.error());
    }
    auto made = waitForNewTab(before, windowID);
    if (made) waitForInitialDocument(*made);
    invalidate();
    return made;
}

void LiveChromiumBrowser::waitForInitialDocument(const std::string& tabID) {
    // A new tab loads its blank start document after it is listed; a
    // navigation sent before that document has committed can be overtaken
    // by it, which would leave the tab blank. Scripts set a new tab's URL
    // right after making it, so the tab is handed out only once its start
    // document is complete.
    std::string targetId;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [target, record] : tabs_) {
            if (record.id == tabID) targetId = target;
        }
    }
    if (targetId.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + newTabTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto state = pageCall<protocol::RuntimeEvaluate>(targetId, {.expression = "document.readyState"}, options_.callTimeout);
        if (state && state->result.value == "complete") return;
        std::this_thread::sleep_for(10ms);
    }
    logger().info("A new tab's start document did not complete in time");
}

LiveChromiumBrowser::Result<std::int64_t> LiveChromiumBrowser::makeWindow(const NewWindowProperties& properties) {
    protocol::TargetCreateTarget::Params params{.url = "about:blank", .newWindow = true};
    if (properties.incognito) {
        // Kept when we disconnect: the window belongs to the person, not to us.
        auto context = call<protocol::TargetCreateBrowserContext>({.disposeOnDetach = false});
        if (!context) return std::unexpected(context.error());
        params.browserContextId = context->browserContextId;
    }
    auto created = call<protocol::TargetCreateTarget>(params);
    if (!created) return std::unexpected(created.error());
    auto window = call<protocol::BrowserGetWindowForTarget>({.targetId = created->targetId});
    if (!window) return std::unexpected(window.error());
    const auto windowID = window->windowId;

    std::lock_guard lock(mutex_);
    std::erase(windowOrder_, windowID);
    windowOrder_.insert(windowOrder_.begin(), windowID);
    if (!properties.givenName.empty()) givenNames_[windowID] = properties.givenName;
    ++generation_;
    cached_.reset();
    return windowID;
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::closeTab(std::string_view tabID) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabID);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;
    auto closed = call<protocol::TargetCloseTarget>({.targetId = targetId});
    std::lock_guard lock(mutex_);
    ++generation_;
    cached_.reset();
    if (!closed) return std::unexpected(closed.error());
    // Closing finishes after the answer; until then the tab is still listed.
    closing_.insert(targetId);
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::closeWindow(std::int64_t windowID) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});

    std::vector<Addressed<protocol::TargetCloseTarget>> closes;
    for (const auto& tab : window->tabs) closes.push_back({{.targetId = tab.targetId}});
    auto answers = callAll(closes, options_.callTimeout);

    // A private window we made has a browser context of its own, which goes
    // with it. Another window sharing the context (one the person opened)
    // keeps it alive.
    if (window->incognito && !window->tabs.empty()) {
        const std::string context = window->tabs.front().browserContextId;
        bool shared = false;
        for (const auto& other : (*current)->windows) {
            if (other.id == windowID) continue;
            for (const auto& tab : other.tabs) shared = shared || tab.browserContextId == context;
        }
        if (!shared) post<protocol::TargetDisposeBrowserContext>({.browserContextId = context});
    }

    std::lock_guard lock(mutex_);
    ++generation_;
    cached_.reset();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (!answers[i]) {
            if (answers[i].error().kind == DevToolsError::Kind::connectionClosed) return std::unexpected(browserError(answers[i].error()));
            continue;
        }
        closing_.insert(window->tabs[i].targetId);
    }
    std::erase(windowOrder_, windowID);
    givenNames_.erase(windowID);
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::quit() {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    for (const auto& window : (*current)->windows) {
        auto closed = closeWindow(window.id);
        if (!closed && closed.error().kind != ChromiumBrowserError::Kind::windowNotFound) return closed;
    }
    return {};
}

void LiveChromiumBrowser::moveWindow(const SnapshotPointer& snapshot, std::int64_t windowID, std::size_t position) {
    std::lock_guard lock(mutex_);
    if (windowOrder_.empty()) {
        for (const auto& window : snapshot->windows) windowOrder_.push_back(window.id);
    }
    std::erase(windowOrder_, windowID);
    windowOrder_.insert(windowOrder_.begin() + static_cast<std::ptrdiff_t>(std::min(position, windowOrder_.size())), windowID);
    ++generation_;
    cached_.reset();
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setActiveTabIndex(std::int64_t windowID, std::int64_t index) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    if (index < 1 || index > static_cast<std::int64_t>(window->tabs.size())) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::indexOutOfRange, std::to_string(index)});
    }
    auto activated =
        call<protocol::TargetActivateTarget>({.targetId = window->tabs[static_cast<std::size_t>(index - 1)].targetId});
    if (!activated) return std::unexpected(activated.error());
    moveWindow(*current, windowID, 0);
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setGivenName(std::int64_t windowID, const std::string& name) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    if (!(*current)->window(windowID)) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    }
    std::lock_guard lock(mutex_);
    if (name.empty()) givenNames_.erase(windowID);
    else givenNames_[windowID] = name;
    ++generation_;
    cached_.reset();
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setWindowIndex(std::int64_t windowID, std::int64_t index) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowID);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowID)});
    if (index < 1 || index > static_cast<std::int64_t>((*current)->windows.size())) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::indexOutOfRange, std::to_string(index)});
    }
    if (index == 1) {
        // Raising a window is what activating its tab does.
        if (const ChromiumTab* active = window->activeTab()) {
            auto activated = call<protocol::TargetActivateTarget>({.targetId = active->targetId});
            if (!activated) return std::unexpected(activated.error());
        }
    }
    moveWindow(*current, windowID, static_cast<std::size_t>(index - 1));
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::activate() {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    if ((*current)->windows.empty()) return {};
    if (const ChromiumTab* active = (*current)->windows.front().activeTab()) {
        auto activated = call<protocol::TargetActivateTarget>({.targetId = active->targetId});
        if (!activated) return std::unexpected(activated.error());
    }
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::setURL(std::string_view tabID, const std::string& url) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabID);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;
    auto session = pageSession(targetId);
    if (!session) return std::unexpected(session.error());
    // The protocol answers a navigation only once the new document commits;
    // a slow server would hold the script that long. Loading is marked before
    // the navigation starts: a local page can finish before we look again.
    markLoading(targetId);
    post<protocol::PageNavigate>({.url = url}, *session);
    invalidate();
    return {};
}

LiveChromiumBrowser::Result<void> LiveChromiumBrowser::reload(std::string_view tabID) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabID);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;
    auto session = pageSession(targetId);
    if (!session) return std::unexpected(session.error());
    markLoading(targetId);
    post<protocol::PageReload>({}, *session);
    invalidate();
    return {};
}

void LiveChromiumBrowser::markLoading(const std::string& targetId) {
    std::lock_guard lock(mutex_);
    auto record = tabs_.find(targetId);
    if (record == tabs_.end()) return;
    record->second.loading = true;
    record->second.lifecycleProbe.reset();
}

} // namespace navorel
