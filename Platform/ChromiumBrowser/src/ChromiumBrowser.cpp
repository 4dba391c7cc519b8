#include "ChromiumBrowser/ChromiumBrowser.h"

#include "Logging/SystemLog.h"

#include <algorithm>
#include <thread>

namespace navorel {

namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;

// A page that does not answer this quickly is between two documents.
constexpr auto probeTimeout = 300ms;
constexpr auto newTabTimeout = 3s;

const SystemLog& logger() {
    static const SystemLog log("ChromiumBrowser");
    return log;
}

std::string textOf(const json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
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

json plainValue(const json& remote) {
    if (remote.contains("unserializableValue")) {
        return textOf(remote, "unserializableValue") == "-0" ? json(0) : json(nullptr);
    }
    if (textOf(remote, "type") == "undefined") return nullptr;
    auto it = remote.find("value");
    return it != remote.end() ? *it : json(nullptr);
}
} // namespace

const ChromiumTab* ChromiumWindow::activeTab() const {
    if (activeTabIndex < 1 || activeTabIndex > static_cast<int>(tabs.size())) return nullptr;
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

void ChromiumBrowserSnapshot::buildIndex() {
    tabsById_.clear();
    windowsById_.clear();
    for (std::size_t w = 0; w < windows.size(); ++w) {
        windowsById_.emplace(windows[w].id, w);
        for (std::size_t t = 0; t < windows[w].tabs.size(); ++t) tabsById_.emplace(windows[w].tabs[t].id, std::pair{w, t});
    }
    indexed_ = true;
}

std::shared_ptr<ChromiumBrowser> ChromiumBrowser::create(std::shared_ptr<DevToolsConnection> connection,
                                                         std::string instance, Options options) {
    std::shared_ptr<ChromiumBrowser> browser(new ChromiumBrowser(connection, std::move(instance), options));
    browser->subscribe(connection);
    return browser;
}

ChromiumBrowser::ChromiumBrowser(std::shared_ptr<DevToolsConnection> connection, std::string instance, Options options)
    : options_(options), connection_(std::move(connection)), instance_(std::move(instance)) {
    sink_->browser = this;
}

ChromiumBrowser::~ChromiumBrowser() {
    {
        // Waits for an event being handled right now.
        std::lock_guard lock(sink_->mutex);
        sink_->browser = nullptr;
    }
    std::lock_guard lock(mutex_);
    if (connection_) connection_->removeEventHandler(handlerToken_);
}

void ChromiumBrowser::subscribe(const std::shared_ptr<DevToolsConnection>& connection) {
    const int token = connection->addEventHandler(
        [sink = sink_](const std::string& method, const json& params, const std::string& sessionId) {
            std::lock_guard lock(sink->mutex);
            if (sink->browser) sink->browser->onEvent(method, params, sessionId);
        });
    std::lock_guard lock(mutex_);
    handlerToken_ = token;
}

bool ChromiumBrowser::isConnected() const {
    auto c = connection();
    return c && c->isOpen();
}

std::string ChromiumBrowser::instance() const {
    std::lock_guard lock(mutex_);
    return instance_;
}

void ChromiumBrowser::reconnect(std::shared_ptr<DevToolsConnection> connection, std::string instance) {
    {
        std::lock_guard lock(mutex_);
        if (connection_) connection_->removeEventHandler(handlerToken_);
        connection_ = connection;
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

std::shared_ptr<DevToolsConnection> ChromiumBrowser::connection() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

void ChromiumBrowser::beginRun() {
    std::lock_guard lock(mutex_);
    if (runDepth_++ == 0) cached_.reset();
}

void ChromiumBrowser::endRun() {
    std::lock_guard lock(mutex_);
    if (runDepth_ > 0 && --runDepth_ == 0) cached_.reset();
}

void ChromiumBrowser::invalidate() {
    std::lock_guard lock(mutex_);
    ++generation_;
    cached_.reset();
}

std::vector<DevToolsConnection::Result> ChromiumBrowser::callAll(const std::vector<Call>& calls,
                                                                 std::chrono::milliseconds timeout) {
    auto c = connection();
    std::vector<DevToolsConnection::PendingCall> pending;
    pending.reserve(calls.size());
    for (const auto& call : calls) pending.push_back(c->send(call.method, call.params, call.session));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<DevToolsConnection::Result> answers;
    answers.reserve(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) answers.push_back(c->await(pending[i], deadline, calls[i].method));
    return answers;
}

ChromiumBrowser::Result<json> ChromiumBrowser::call(const std::string& method, json params, const std::string& session) {
    auto answer = connection()->call(method, std::move(params), session, options_.callTimeout);
    if (!answer) return std::unexpected(browserError(answer.error()));
    return std::move(*answer);
}

// ---------------------------------------------------------------------------
// Snapshots

ChromiumBrowser::Result<std::vector<json>> ChromiumBrowser::tabTargets() {
    auto answer = call("Target.getTargets", {{"filter", json::array({{{"type", "tab"}}})}});
    if (!answer) return std::unexpected(answer.error());
    std::vector<json> targets;
    auto infos = answer->find("targetInfos");
    if (infos == answer->end() || !infos->is_array()) return targets;
    for (auto& info : *infos) {
        if (textOf(info, "type") == "tab" && !textOf(info, "targetId").empty()) targets.push_back(std::move(info));
    }
    return targets;
}

ChromiumBrowser::Result<ChromiumBrowser::SnapshotPointer> ChromiumBrowser::snapshot() {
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

ChromiumBrowser::Result<ChromiumBrowser::SnapshotPointer> ChromiumBrowser::fetchSnapshot(std::uint64_t generation) {
    std::string defaultContext;
    {
        std::lock_guard lock(mutex_);
        defaultContext = defaultContext_;
    }
    if (defaultContext.empty()) {
        auto contexts = call("Target.getBrowserContexts");
        if (!contexts) return std::unexpected(contexts.error());
        defaultContext = textOf(*contexts, "defaultBrowserContextId");
        std::lock_guard lock(mutex_);
        defaultContext_ = defaultContext;
    }

    auto listed = tabTargets();
    if (!listed) return std::unexpected(listed.error());
    std::vector<json> targets;
    {
        std::lock_guard lock(mutex_);
        std::set<std::string> present;
        for (const auto& target : *listed) present.insert(textOf(target, "targetId"));
        std::erase_if(closing_, [&](const std::string& id) { return !present.contains(id); });
        // Closed tabs are forgotten; the browser never gives their ids to another tab.
        // A listing older than a tab we made meanwhile forgets nothing.
        for (auto record = tabs_.begin(); generation == generation_ && record != tabs_.end();) {
            if (present.contains(record->first)) {
                ++record;
                continue;
            }
            sessionTabs_.erase(record->second.tabSession);
            sessionTabs_.erase(record->second.pageSession);
            record = tabs_.erase(record);
        }
        for (auto& target : *listed) {
            if (!closing_.contains(textOf(target, "targetId"))) targets.push_back(std::move(target));
        }
    }

    // The protocol names a tab's window only one tab at a time; the lookups
    // travel together.
    std::vector<Call> lookups;
    lookups.reserve(targets.size());
    for (const auto& target : targets) {
        lookups.push_back({"Browser.getWindowForTarget", {{"targetId", textOf(target, "targetId")}}, {}});
    }
    auto windows = callAll(lookups, options_.callTimeout);

    struct Row {
        const json* target;
        std::int64_t windowId;
        bool visible;
        int stripIndex;
        std::size_t listed;
    };
    std::vector<Row> rows;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!windows[i]) {
            const auto kind = windows[i].error().kind;
            if (kind == DevToolsError::Kind::connectionClosed || kind == DevToolsError::Kind::timedOut) {
                return std::unexpected(browserError(windows[i].error()));
            }
            continue;  // closed between the listing and the lookup
        }
        const json& answer = *windows[i];
        if (!answer.contains("windowId") || !answer["windowId"].is_number_integer()) continue;
        const json& embedder = targets[i].contains("embedderData") ? targets[i]["embedderData"] : json::object();
        const int stripIndex = embedder.contains("tabStripIndex") && embedder["tabStripIndex"].is_number_integer()
                                   ? embedder["tabStripIndex"].get<int>()
                                   : static_cast<int>(i);
        const std::string state = answer.contains("bounds") ? textOf(answer["bounds"], "windowState") : std::string();
        rows.push_back({&targets[i], answer["windowId"].get<std::int64_t>(), state != "minimized", stripIndex, i});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.windowId != b.windowId ? a.windowId < b.windowId : a.stripIndex < b.stripIndex;
    });

    auto snapshot = std::make_shared<ChromiumBrowserSnapshot>();
    std::lock_guard lock(mutex_);
    std::map<std::int64_t, ChromiumWindow> byId;
    for (const auto& row : rows) {
        const json& target = *row.target;
        const std::string targetId = textOf(target, "targetId");
        auto& record = tabs_[targetId];
        record.id = targetId;

        auto& window = byId[row.windowId];
        window.id = row.windowId;
        window.visible = row.visible;
        ChromiumTab tab;
        tab.id = record.id;
        tab.targetId = targetId;
        tab.browserContextId = textOf(target, "browserContextId");
        tab.windowId = row.windowId;
        tab.index = static_cast<int>(window.tabs.size()) + 1;
        tab.title = textOf(target, "title");
        tab.url = textOf(target, "url");
        const json& embedder = target.contains("embedderData") ? target["embedderData"] : json::object();
        tab.active = embedder.contains("tabActive") && embedder["tabActive"].is_boolean() && embedder["tabActive"].get<bool>();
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
        window.index = static_cast<int>(snapshot->windows.size()) + 1;
        if (window.activeTabIndex == 0 && !window.tabs.empty()) window.activeTabIndex = 1;
        if (auto name = givenNames_.find(id); name != givenNames_.end()) window.givenName = name->second;
        const ChromiumTab* active = window.activeTab();
        window.title = !window.givenName.empty() ? window.givenName : active ? active->title : std::string();
        snapshot->windows.push_back(std::move(window));
    }
    snapshot->buildIndex();
    return SnapshotPointer(std::move(snapshot));
}

ChromiumBrowser::Result<ChromiumBrowserSnapshot::TabPlace> ChromiumBrowser::findTab(const SnapshotPointer& snapshot,
                                                                                   std::string_view tabId) {
    auto place = snapshot->tab(tabId);
    if (!place) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::tabNotFound, std::string(tabId)});
    return *place;
}

// ---------------------------------------------------------------------------
// Page sessions

void ChromiumBrowser::onEvent(const std::string& method, const json& params, const std::string& sessionId) {
    if (method == "Target.attachedToTarget") {
        // A tab session reports the page it holds, again whenever the tab's
        // page is swapped for another.
        if (sessionId.empty() || !params.contains("targetInfo")) return;
        const json& info = params["targetInfo"];
        if (textOf(info, "type") != "page") return;
        std::lock_guard lock(mutex_);
        auto owner = sessionTabs_.find(sessionId);
        if (owner == sessionTabs_.end()) return;
        auto record = tabs_.find(owner->second);
        if (record == tabs_.end() || record->second.tabSession != sessionId) return;
        if (!record->second.pageSession.empty()) sessionTabs_.erase(record->second.pageSession);
        record->second.pageSession = textOf(params, "sessionId");
        record->second.pageTargetId = textOf(info, "targetId");
        sessionTabs_[record->second.pageSession] = owner->second;
        sessionsChanged_.notify_all();
    } else if (method == "Target.detachedFromTarget") {
        const std::string detached = textOf(params, "sessionId");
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
    } else if (method == "Page.frameStartedLoading" || method == "Page.frameStoppedLoading") {
        std::lock_guard lock(mutex_);
        auto owner = sessionTabs_.find(sessionId);
        if (owner == sessionTabs_.end()) return;
        auto record = tabs_.find(owner->second);
        if (record == tabs_.end() || record->second.pageSession != sessionId) return;
        // A page target's id is its main frame's id; subframes load on their own.
        if (textOf(params, "frameId") != record->second.pageTargetId) return;
        record->second.loading = method == "Page.frameStartedLoading";
        record->second.lifecycleProbe.reset();
        ++record->second.loadingEvents;
    } else if (method == "Page.lifecycleEvent") {
        const std::string name = textOf(params, "name");
        if (name != "load" && name != "networkIdle") return;
        std::lock_guard lock(mutex_);
        auto owner = sessionTabs_.find(sessionId);
        if (owner == sessionTabs_.end()) return;
        auto record = tabs_.find(owner->second);
        if (record == tabs_.end() || record->second.pageSession != sessionId) return;
        if (textOf(params, "frameId") == record->second.pageTargetId) record->second.replayedLoaded = true;
    }
}

void ChromiumBrowser::attachTabs(const std::vector<std::string>& targetIds) {
    if (targetIds.empty()) return;

    std::vector<Call> attach;
    for (const auto& id : targetIds) attach.push_back({"Target.attachToTarget", {{"targetId", id}, {"flatten", true}}, {}});
    auto attached = callAll(attach, options_.callTimeout);

    std::vector<Call> autoAttach;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < targetIds.size(); ++i) {
            const std::string session = attached[i] ? textOf(*attached[i], "sessionId") : std::string();
            auto record = tabs_.find(targetIds[i]);
            if (session.empty() || record == tabs_.end()) continue;
            if (!record->second.tabSession.empty()) sessionTabs_.erase(record->second.tabSession);
            record->second.tabSession = session;
            record->second.pageSession.clear();
            sessionTabs_[session] = targetIds[i];
            autoAttach.push_back(
                {"Target.setAutoAttach", {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}}, session});
        }
    }
    callAll(autoAttach, options_.callTimeout);

    struct Probe {
        std::string targetId;
        std::string pageSession;
        std::uint64_t loadingEvents;
    };
    std::vector<Probe> probes;
    {
        std::unique_lock lock(mutex_);
        auto allPagesKnown = [&] {
            for (const auto& id : targetIds) {
                auto record = tabs_.find(id);
                if (record != tabs_.end() && !record->second.tabSession.empty() && record->second.pageSession.empty()) {
                    return false;
                }
            }
            return true;
        };
        sessionsChanged_.wait_for(lock, options_.callTimeout, allPagesKnown);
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
    std::vector<std::shared_ptr<DevToolsConnection::PendingCall>> pending;
    {
        std::lock_guard lock(mutex_);
        for (const auto& probe : probes) {
            if (auto record = tabs_.find(probe.targetId); record != tabs_.end()) record->second.replayedLoaded = false;
        }
    }
    for (const auto& probe : probes) {
        c->abandon(c->send("Page.enable", json::object(), probe.pageSession).id);
        pending.push_back(std::make_shared<DevToolsConnection::PendingCall>(
            c->send("Page.setLifecycleEventsEnabled", {{"enabled", true}}, probe.pageSession)));
        c->abandon(c->send("Page.setLifecycleEventsEnabled", {{"enabled", false}}, probe.pageSession).id);
    }
    const auto deadline = std::chrono::steady_clock::now() + probeTimeout;
    for (auto& call : pending) call->answer.wait_until(deadline);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        auto record = tabs_.find(probes[i].targetId);
        if (record == tabs_.end() || record->second.pageSession != probes[i].pageSession) continue;
        if (record->second.loadingEvents != probes[i].loadingEvents) continue;
        if (pending[i]->answer.wait_for(0s) == std::future_status::ready) {
            applyLifecycleReplay(record->second, pending[i]->answer.get());
        } else {
            // Between two documents, or busy: loading, until it answers.
            record->second.loading = true;
            record->second.lifecycleProbe = pending[i];
            record->second.probeEvents = probes[i].loadingEvents;
        }
    }
}

void ChromiumBrowser::applyLifecycleReplay(TabRecord& record, const DevToolsConnection::Result& answer) {
    record.loading = !(answer && record.replayedLoaded);
}

ChromiumBrowser::Result<std::string> ChromiumBrowser::pageSession(const std::string& targetId) {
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

void ChromiumBrowser::forgetSessions(const std::string& targetId) {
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

ChromiumBrowser::Result<json> ChromiumBrowser::pageCall(const std::string& targetId, const std::string& method,
                                                       const json& params, std::chrono::milliseconds timeout) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto session = pageSession(targetId);
        if (!session) return std::unexpected(session.error());
        auto answer = connection()->call(method, params, *session, timeout);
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

ChromiumBrowser::Result<bool> ChromiumBrowser::isLoading(std::string_view tabId) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabId);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;

    std::vector<std::string> unattached;
    {
        std::lock_guard lock(mutex_);
        auto record = tabs_.find(targetId);
        if (record != tabs_.end() && record->second.lifecycleProbe &&
            record->second.lifecycleProbe->answer.wait_for(0s) == std::future_status::ready) {
            auto probe = std::exchange(record->second.lifecycleProbe, nullptr);
            if (record->second.loadingEvents == record->second.probeEvents) {
                applyLifecycleReplay(record->second, probe->answer.get());
            }
        }
        if (record != tabs_.end() && !record->second.pageSession.empty() && record->second.loading) {
            return *record->second.loading;
        }
        // Scripts read every tab's loading state in turn: the tabs not yet
        // attached are attached together, once.
        for (const auto& window : (*current)->windows) {
            for (const auto& tab : window.tabs) {
                auto other = tabs_.find(tab.targetId);
                if (other != tabs_.end() && other->second.pageSession.empty()) unattached.push_back(tab.targetId);
            }
        }
    }
    if (std::find(unattached.begin(), unattached.end(), targetId) == unattached.end()) unattached.push_back(targetId);
    attachTabs(unattached);
    std::lock_guard lock(mutex_);
    if (!connection_->isOpen()) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::browserGone, {}});
    auto record = tabs_.find(targetId);
    return record != tabs_.end() && record->second.loading.value_or(false);
}

ChromiumBrowser::Result<std::string> ChromiumBrowser::version() {
    auto answer = call("Browser.getVersion");
    if (!answer) return std::unexpected(answer.error());
    const std::string product = textOf(*answer, "product");
    const auto slash = product.find('/');
    return slash == std::string::npos ? product : product.substr(slash + 1);
}

ChromiumBrowser::Result<json> ChromiumBrowser::executeJavascript(std::string_view tabId, const std::string& source) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabId);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;

    auto answer = pageCall(targetId, "Runtime.evaluate",
                           {{"expression", source},
                            {"returnByValue", true},
                            {"awaitPromise", false},
                            {"objectGroup", "navorel"}},
                           options_.javascriptTimeout);
    if (!answer) {
        auto error = answer.error();
        // The renderer that ran the source was replaced by a navigation.
        if (error.kind == ChromiumBrowserError::Kind::protocolError &&
            error.detail.find("navigated or closed") != std::string::npos) {
            error.kind = ChromiumBrowserError::Kind::navigatedAway;
        }
        if (error.kind == ChromiumBrowserError::Kind::tabNotFound) error.detail = std::string(tabId);
        return std::unexpected(error);
    }
    if (answer->contains("exceptionDetails")) {
        const json& details = (*answer)["exceptionDetails"];
        std::string text = details.contains("exception") ? textOf(details["exception"], "description") : std::string();
        if (text.empty()) text = textOf(details, "text");
        // The thrown value stays referenced in the page until released.
        if (auto session = pageSession(targetId)) {
            auto c = connection();
            c->abandon(c->send("Runtime.releaseObjectGroup", {{"objectGroup", "navorel"}}, *session).id);
        }
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::javascriptException, text});
    }
    return plainValue(answer->contains("result") ? (*answer)["result"] : json::object());
}

// ---------------------------------------------------------------------------
// Commands

ChromiumBrowser::Result<std::string> ChromiumBrowser::waitForNewTab(const std::set<std::string>& before,
                                                                   std::int64_t windowId) {
    const auto deadline = std::chrono::steady_clock::now() + newTabTimeout;
    std::set<std::string> elsewhere;
    while (true) {
        auto targets = tabTargets();
        if (!targets) return std::unexpected(targets.error());
        std::vector<std::string> fresh;
        for (const auto& target : *targets) {
            const std::string id = textOf(target, "targetId");
            if (!before.contains(id) && !elsewhere.contains(id)) fresh.push_back(id);
        }
        std::vector<Call> lookups;
        for (const auto& id : fresh) lookups.push_back({"Browser.getWindowForTarget", {{"targetId", id}}, {}});
        auto windows = callAll(lookups, options_.callTimeout);
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (!windows[i] || !(*windows[i]).contains("windowId") || !(*windows[i])["windowId"].is_number_integer()) continue;
            if ((*windows[i])["windowId"].get<std::int64_t>() != windowId) {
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

ChromiumBrowser::Result<std::string> ChromiumBrowser::makeTab(std::int64_t windowId) {
    invalidate();
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowId);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowId)});
    const ChromiumTab* opener = window->activeTab() ? window->activeTab() : &window->tabs.front();

    auto listed = tabTargets();
    if (!listed) return std::unexpected(listed.error());
    std::set<std::string> before;
    for (const auto& target : *listed) before.insert(textOf(target, "targetId"));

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
        auto world = call("Page.createIsolatedWorld", {{"frameId", frame}, {"worldName", "navorel"}}, *session);
        if (world && world->contains("executionContextId") && (*world)["executionContextId"].is_number_integer()) {
            auto run = call("Runtime.evaluate",
                            {{"expression", "window.open('about:blank', '_blank', 'noopener'); undefined"},
                             {"contextId", (*world)["executionContextId"]},
                             {"userGesture", true}},
                            *session);
            opened = run && !run->contains("exceptionDetails");
        }
    }
    if (!opened) {
        logger().info("Opening a tab from the window's page failed; asking the browser for one");
        json params{{"url", "about:blank"}};
        if (window->incognito) params["browserContextId"] = opener->browserContextId;
        auto created = call("Target.createTarget", params);
        if (!created) return std::unexpected(created.error());
    }
    auto made = waitForNewTab(before, windowId);
    if (made) waitForInitialDocument(*made);
    invalidate();
    return made;
}

void ChromiumBrowser::waitForInitialDocument(const std::string& tabId) {
    // A new tab loads its blank start document after it is listed; a
    // navigation sent before that document has committed can be overtaken
    // by it, which would leave the tab blank. Scripts set a new tab's URL
    // right after making it, so the tab is handed out only once its start
    // document is complete.
    std::string targetId;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [target, record] : tabs_) {
            if (record.id == tabId) targetId = target;
        }
    }
    if (targetId.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + newTabTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto state = pageCall(targetId, "Runtime.evaluate",
                              {{"expression", "document.readyState"}, {"returnByValue", true}}, options_.callTimeout);
        if (state && state->contains("result") && (*state)["result"].value("value", json()) == "complete") return;
        std::this_thread::sleep_for(10ms);
    }
    logger().info("A new tab's start document did not complete in time");
}

ChromiumBrowser::Result<std::int64_t> ChromiumBrowser::makeWindow(const NewWindowProperties& properties) {
    json params{{"url", "about:blank"}, {"newWindow", true}};
    if (properties.incognito) {
        // Kept when we disconnect: the window belongs to the person, not to us.
        auto context = call("Target.createBrowserContext", {{"disposeOnDetach", false}});
        if (!context) return std::unexpected(context.error());
        params["browserContextId"] = textOf(*context, "browserContextId");
    }
    auto created = call("Target.createTarget", params);
    if (!created) return std::unexpected(created.error());
    auto window = call("Browser.getWindowForTarget", {{"targetId", textOf(*created, "targetId")}});
    if (!window) return std::unexpected(window.error());
    if (!window->contains("windowId") || !(*window)["windowId"].is_number_integer()) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::protocolError, "no window for the new tab"});
    }
    const auto windowId = (*window)["windowId"].get<std::int64_t>();

    std::lock_guard lock(mutex_);
    std::erase(windowOrder_, windowId);
    windowOrder_.insert(windowOrder_.begin(), windowId);
    if (!properties.givenName.empty()) givenNames_[windowId] = properties.givenName;
    ++generation_;
    cached_.reset();
    return windowId;
}

ChromiumBrowser::Result<void> ChromiumBrowser::closeTab(std::string_view tabId) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabId);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;
    auto closed = call("Target.closeTarget", {{"targetId", targetId}});
    std::lock_guard lock(mutex_);
    ++generation_;
    cached_.reset();
    if (!closed) return std::unexpected(closed.error());
    // Closing finishes after the answer; until then the tab is still listed.
    closing_.insert(targetId);
    return {};
}

ChromiumBrowser::Result<void> ChromiumBrowser::closeWindow(std::int64_t windowId) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowId);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowId)});

    std::vector<Call> closes;
    for (const auto& tab : window->tabs) closes.push_back({"Target.closeTarget", {{"targetId", tab.targetId}}, {}});
    auto answers = callAll(closes, options_.callTimeout);

    // A private window we made has a browser context of its own, which goes
    // with it. Another window sharing the context (one the person opened)
    // keeps it alive.
    if (window->incognito && !window->tabs.empty()) {
        const std::string context = window->tabs.front().browserContextId;
        bool shared = false;
        for (const auto& other : (*current)->windows) {
            if (other.id == windowId) continue;
            for (const auto& tab : other.tabs) shared = shared || tab.browserContextId == context;
        }
        if (!shared) {
            auto c = connection();
            c->abandon(c->send("Target.disposeBrowserContext", {{"browserContextId", context}}).id);
        }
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
    std::erase(windowOrder_, windowId);
    givenNames_.erase(windowId);
    return {};
}

void ChromiumBrowser::moveWindow(const SnapshotPointer& snapshot, std::int64_t windowId, std::size_t position) {
    std::lock_guard lock(mutex_);
    if (windowOrder_.empty()) {
        for (const auto& window : snapshot->windows) windowOrder_.push_back(window.id);
    }
    std::erase(windowOrder_, windowId);
    windowOrder_.insert(windowOrder_.begin() + static_cast<std::ptrdiff_t>(std::min(position, windowOrder_.size())), windowId);
    ++generation_;
    cached_.reset();
}

ChromiumBrowser::Result<void> ChromiumBrowser::setActiveTabIndex(std::int64_t windowId, int index) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowId);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowId)});
    if (index < 1 || index > static_cast<int>(window->tabs.size())) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::indexOutOfRange, std::to_string(index)});
    }
    auto activated = call("Target.activateTarget", {{"targetId", window->tabs[static_cast<std::size_t>(index - 1)].targetId}});
    if (!activated) return std::unexpected(activated.error());
    moveWindow(*current, windowId, 0);
    return {};
}

ChromiumBrowser::Result<void> ChromiumBrowser::setGivenName(std::int64_t windowId, const std::string& name) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    if (!(*current)->window(windowId)) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowId)});
    }
    std::lock_guard lock(mutex_);
    if (name.empty()) givenNames_.erase(windowId);
    else givenNames_[windowId] = name;
    ++generation_;
    cached_.reset();
    return {};
}

ChromiumBrowser::Result<void> ChromiumBrowser::setWindowIndex(std::int64_t windowId, int index) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    const ChromiumWindow* window = (*current)->window(windowId);
    if (!window) return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::windowNotFound, std::to_string(windowId)});
    if (index < 1 || index > static_cast<int>((*current)->windows.size())) {
        return std::unexpected(ChromiumBrowserError{ChromiumBrowserError::Kind::indexOutOfRange, std::to_string(index)});
    }
    if (index == 1) {
        // Raising a window is what activating its tab does.
        if (const ChromiumTab* active = window->activeTab()) {
            auto activated = call("Target.activateTarget", {{"targetId", active->targetId}});
            if (!activated) return std::unexpected(activated.error());
        }
    }
    moveWindow(*current, windowId, static_cast<std::size_t>(index - 1));
    return {};
}

ChromiumBrowser::Result<void> ChromiumBrowser::activate() {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    if ((*current)->windows.empty()) return {};
    if (const ChromiumTab* active = (*current)->windows.front().activeTab()) {
        auto activated = call("Target.activateTarget", {{"targetId", active->targetId}});
        if (!activated) return std::unexpected(activated.error());
    }
    return {};
}

ChromiumBrowser::Result<void> ChromiumBrowser::setURL(std::string_view tabId, const std::string& url) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabId);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;
    auto session = pageSession(targetId);
    if (!session) return std::unexpected(session.error());
    // The protocol answers a navigation only once the new document commits;
    // a slow server would hold the script that long. Loading is marked before
    // the navigation starts: a local page can finish before we look again.
    markLoading(targetId);
    auto c = connection();
    c->abandon(c->send("Page.navigate", {{"url", url}}, *session).id);
    invalidate();
    return {};
}

ChromiumBrowser::Result<void> ChromiumBrowser::reload(std::string_view tabId) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabId);
    if (!place) return std::unexpected(place.error());
    const std::string targetId = place->tab->targetId;
    auto session = pageSession(targetId);
    if (!session) return std::unexpected(session.error());
    markLoading(targetId);
    auto c = connection();
    c->abandon(c->send("Page.reload", json::object(), *session).id);
    invalidate();
    return {};
}

void ChromiumBrowser::markLoading(const std::string& targetId) {
    std::lock_guard lock(mutex_);
    auto record = tabs_.find(targetId);
    if (record == tabs_.end()) return;
    record->second.loading = true;
    record->second.lifecycleProbe.reset();
}

} // namespace navorel
