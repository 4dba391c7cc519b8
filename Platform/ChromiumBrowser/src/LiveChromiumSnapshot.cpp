// The live model's look at the browser: the listing of tabs, the windows that
// hold them, and the snapshot made of both.

#include "LiveChromiumBrowser.h"

#include <algorithm>

namespace navorel {

namespace {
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
} // namespace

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

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::defaultBrowserContext() {
    {
        std::lock_guard lock(mutex_);
        if (!defaultContext_.empty()) return defaultContext_;
    }
    auto contexts = call<protocol::TargetGetBrowserContexts>({});
    if (!contexts) return std::unexpected(contexts.error());
    std::lock_guard lock(mutex_);
    defaultContext_ = contexts->defaultBrowserContextId;
    return defaultContext_;
}

std::optional<LiveChromiumBrowser::ListingAhead> LiveChromiumBrowser::takeListingAhead(std::uint64_t generation) {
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
    return ahead;
}

LiveChromiumBrowser::Result<LiveChromiumBrowser::SnapshotPointer> LiveChromiumBrowser::fetchSnapshot(std::uint64_t generation) {
    auto defaultContext = defaultBrowserContext();
    if (!defaultContext) return std::unexpected(defaultContext.error());
    auto ahead = takeListingAhead(generation);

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
    auto places = windowsOfTabs(*listed, forgetClosedTabs(*listed, generation), early);
    if (!places) return std::unexpected(places.error());
    return assembleSnapshot(*listed, *places, *defaultContext, generation);
}

std::vector<std::optional<std::int64_t>> LiveChromiumBrowser::forgetClosedTabs(const std::vector<protocol::TargetInfo>& listed,
                                                                               std::uint64_t generation) {
    std::vector<std::optional<std::int64_t>> knownWindows;
    std::lock_guard lock(mutex_);
    std::set<std::string> present;
    for (const auto& target : listed) present.insert(target.targetId);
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
    for (const auto& target : listed) {
        const auto record = tabs_.find(target.targetId);
        knownWindows.push_back(record != tabs_.end() ? record->second.windowID : std::nullopt);
    }
    return knownWindows;
}

LiveChromiumBrowser::SnapshotPointer LiveChromiumBrowser::assembleSnapshot(const std::vector<protocol::TargetInfo>& listed,
                                                                           const TabWindows& places,
                                                                           const std::string& defaultContext,
                                                                           std::uint64_t generation) {
    struct Row {
        const protocol::TargetInfo* target;
        std::int64_t windowID;
        int stripIndex;
    };
    std::vector<Row> rows;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const auto& target = listed[i];
            if (!places.windows[i] || closing_.contains(target.targetId)) continue;
            rows.push_back({&target, *places.windows[i], target.embedderData.tabStripIndex.value_or(static_cast<int>(i))});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.windowID != b.windowID ? a.windowID < b.windowID : a.stripIndex < b.stripIndex;
    });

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
        const auto state = places.visible.find(row.windowID);
        window.visible = state == places.visible.end() || state->second;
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
    return orderWindows(byId, generation);
}

LiveChromiumBrowser::SnapshotPointer LiveChromiumBrowser::orderWindows(std::map<std::int64_t, ChromiumWindow>& byId,
                                                                       std::uint64_t generation) {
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

    auto snapshot = std::make_shared<ChromiumBrowserSnapshot>();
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

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::targetOf(std::string_view tabID) {
    auto current = snapshot();
    if (!current) return std::unexpected(current.error());
    auto place = findTab(*current, tabID);
    if (!place) return std::unexpected(place.error());
    return place->tab->targetId;
}

} // namespace navorel
