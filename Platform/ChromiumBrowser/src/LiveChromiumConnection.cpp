// The live model's connection: its start and end, reconnecting, the events it
// delivers, the run scope and the browser's version.

#include "LiveChromiumBrowser.h"

#include "ChromiumBrowser/BrowserAccessError.h"

namespace navorel {

namespace {
using json = nlohmann::json;
using namespace std::chrono_literals;
} // namespace

const SystemLog& chromiumBrowserLog() {
    static const SystemLog log("ChromiumBrowser");
    return log;
}

ChromiumBrowserError LiveChromiumBrowser::notAnswering(std::chrono::milliseconds limit) const {
    const std::string name = options_.name.empty() ? "The browser" : options_.name;
    return {ChromiumBrowserError::Kind::timedOut, BrowserAccessError{BrowserAccessError::Kind::notAnswering, name, limit}.message()};
}

ChromiumBrowserError LiveChromiumBrowser::browserError(const DevToolsError& error, std::chrono::milliseconds limit) const {
    switch (error.kind) {
    case DevToolsError::Kind::connectFailed:
    case DevToolsError::Kind::connectionClosed:
        return {ChromiumBrowserError::Kind::browserGone, error.message};
    case DevToolsError::Kind::sessionClosed:
        return {ChromiumBrowserError::Kind::tabNotFound, error.message};
    case DevToolsError::Kind::timedOut:
        return notAnswering(limit);
    case DevToolsError::Kind::protocolError:
        break;
    }
    return {ChromiumBrowserError::Kind::protocolError, error.message};
}

bool isUnknownSession(const DevToolsError& error) {
    return error.kind == DevToolsError::Kind::protocolError && error.code == -32001;
}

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
    if (answer.wait_for(options_.callTimeout) != std::future_status::ready) {
        // A browser that does not answer its first call is stopped or hung:
        // every later call would wait out its limit too. The next run
        // connects afresh.
        connection->abandon(discovering.call.id);
        connection->close();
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
        std::lock_guard lock(mutex_);
        if (auto* record = mainFrameRecord(sessionId, frame->frameId))
            tellLoading(*record, method == protocol::PageFrameStartedLoading::method);
    } else if (auto navigating = protocol::eventAs<protocol::PageFrameStartedNavigating>(method, params)) {
        // A page whose events are enabled mid-navigation hears of the
        // navigation but never of its start of loading, and its lifecycle
        // replay is of the document being replaced (a new tab's blank one,
        // long loaded): the navigation itself says the page is loading.
        if (!navigating->replacesDocument()) return;
        std::lock_guard lock(mutex_);
        if (auto* record = mainFrameRecord(sessionId, navigating->frameId)) tellLoading(*record, true);
    } else if (auto lifecycle = protocol::eventAs<protocol::PageLifecycleEvent>(method, params)) {
        if (lifecycle->name != "load" && lifecycle->name != "networkIdle") return;
        std::lock_guard lock(mutex_);
        if (auto* record = mainFrameRecord(sessionId, lifecycle->frameId)) record->replayedLoaded = true;
    }
}

LiveChromiumBrowser::TabRecord* LiveChromiumBrowser::mainFrameRecord(const std::string& pageSession,
                                                                     const std::string& frameId) {
    auto owner = sessionTabs_.find(pageSession);
    if (owner == sessionTabs_.end()) return nullptr;
    auto record = tabs_.find(owner->second);
    if (record == tabs_.end() || record->second.pageSession != pageSession) return nullptr;
    // A page target's id is its main frame's id; subframes load on their own.
    if (frameId != record->second.pageTargetId) return nullptr;
    return &record->second;
}

void LiveChromiumBrowser::tellLoading(TabRecord& record, bool loading) {
    record.loading = loading;
    record.lifecycleProbe.reset();
    ++record.loadingEvents;
}

LiveChromiumBrowser::Result<std::string> LiveChromiumBrowser::version() {
    auto answer = call<protocol::BrowserGetVersion>({});
    if (!answer) return std::unexpected(answer.error());
    const std::string& product = answer->product;
    const auto slash = product.find('/');
    return slash == std::string::npos ? product : product.substr(slash + 1);
}

} // namespace navorel
