// Tab sessions of the live model: attaching to tabs and their pages, and each
// tab's loading state.

#include "LiveChromiumBrowser.h"

#include <algorithm>

namespace navorel {

namespace {
using namespace std::chrono_literals;
} // namespace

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
    // stream is switched off again right after. A navigation under way is
    // reported on enabling, ahead of the replay, and tells first: the replay
    // is then of the document it replaces.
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
        // A tab whose attaching is under way (in the background, as a new tab
        // is) may have its page session already but not yet the replay that
        // tells its state: it is waited for, as attachTabs waits for it.
        if (record == tabs_.end() || record->second.pageSession.empty() || record->second.attaching) {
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

void LiveChromiumBrowser::markLoading(const std::string& targetId) {
    std::lock_guard lock(mutex_);
    auto record = tabs_.find(targetId);
    if (record == tabs_.end()) return;
    record->second.loading = true;
    record->second.lifecycleProbe.reset();
}

} // namespace navorel
