/*
 * Keeps one browser model per bundle identifier, made on first demand and reused while it stays
 * connected. browser() asks access_ for an endpoint, connects through connector_, and then either
 * creates a model or hands the new connection to the one it already has. mutex_ guards only the
 * map lookup, while each Entry's own mutex covers its connection attempt, so one slow browser does
 * not hold up the others. lookAhead only passes through to a model that is already connected.
 */
#include "ChromiumBrowser/ChromiumBrowserRegistry.h"

#include "BrowserModel/ChromiumBrowserKind.h"

namespace navorel {

namespace {
// A browser as the person knows it: "Chromium (org.chromium.chromium)".
std::string knownName(std::string_view bundleIdentifier) {
    const ChromiumBrowserKind* kind = chromiumBrowserKind(bundleIdentifier);
    // An unknown identifier names itself: "x.y" reads "x.y (x.y)".
    const std::string name = kind ? kind->name : std::string(bundleIdentifier);
    return name + " (" + std::string(bundleIdentifier) + ")";
}

// A browser that took its connection and then said nothing.
BrowserAccessError notAnswering(std::string_view bundleIdentifier, std::chrono::milliseconds limit) {
    return {BrowserAccessError::Kind::notAnswering, knownName(bundleIdentifier), limit};
}
} // namespace

std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError>
ChromiumBrowserRegistry::connectLoopback(const DevToolsEndpoint& endpoint, std::chrono::milliseconds limit) {
    // Always the loopback address; only the port and browser path come from the endpoint.
    return DevToolsConnection::connect("127.0.0.1", endpoint.port, endpoint.browserPath, limit);
}

std::expected<std::shared_ptr<ChromiumBrowser>, BrowserAccessError>
ChromiumBrowserRegistry::browser(std::string_view bundleIdentifier) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(bundleIdentifier);
        // An Entry is made on first ask and never removed here, so every later caller for this
        // identifier shares its mutex and model.
        if (it == entries_.end()) it = entries_.emplace(std::string(bundleIdentifier), std::make_shared<Entry>()).first;
        entry = it->second;
    }
    // Held across the whole attempt: a second caller for the same browser waits, then returns the
    // model the first one connected.
    std::lock_guard lock(entry->mutex);
    if (entry->browser && entry->browser->isConnected()) return entry->browser;

    // A browser that quit between finding its port and connecting is looked
    // for once more (and started, when it is gone). One that runs without
    // answering is not waited for twice.
    BrowserAccessError failure{BrowserAccessError::Kind::connectFailed, {}};
    // Only a failed connection is retried, once; an endpoint error or a timeout returns at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto endpoint = access_.endpoint(bundleIdentifier);
        if (!endpoint) return std::unexpected(endpoint.error());
        auto connection = connector_(*endpoint, options_.callTimeout);
        if (!connection && connection.error().kind == DevToolsError::Kind::timedOut) {
            return std::unexpected(notAnswering(bundleIdentifier, options_.callTimeout));
        }
        if (!connection) {
            failure.detail = connection.error().message;
            // The last failure's message is kept, so after two failures the caller sees
            // connectFailed with the second attempt's detail.
            continue;
        }
        if (entry->browser) {
            // The existing model is reused, so whoever already holds its shared pointer sees the
            // new connection.
            entry->browser->reconnect(*connection, endpoint->browserPath);
        } else {
            ChromiumBrowser::Options options = options_;
            options.name = knownName(bundleIdentifier);
            entry->browser = ChromiumBrowser::create(*connection, endpoint->browserPath, options);
        }
        // Its first call went unanswered: the model gave the connection up.
        if (!entry->browser->isConnected()) return std::unexpected(notAnswering(bundleIdentifier, options_.callTimeout));
        return entry->browser;
    }
    return std::unexpected(failure);
}

std::shared_ptr<void> ChromiumBrowserRegistry::lookAhead(std::string_view bundleIdentifier) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(bundleIdentifier);
        if (it == entries_.end()) return nullptr;
        entry = it->second;
    }
    // A connection attempt under way is not waited for.
    std::unique_lock lock(entry->mutex, std::try_to_lock);
    // A model that is busy connecting, missing or disconnected gives null rather than blocking the
    // caller.
    if (!lock || !entry->browser || !entry->browser->isConnected()) return nullptr;
    return entry->browser->lookAhead();
}

ChromiumBrowserRegistryKey::Value ChromiumBrowserRegistryKey::liveValue() {
    return std::make_shared<ChromiumBrowserRegistry>(ChromiumBrowserAccess(ChromiumBrowserLocator(BrowserHost::current())));
}

ChromiumBrowserRegistryKey::Value ChromiumBrowserRegistryKey::testValue() {
    BrowserHost nothing;
    // Roots that do not exist, so no running process, executable or profile is ever found, and the
    // launcher below always fails.
    nothing.procRoot = "/nonexistent";
    nothing.fileSystemRoot = "/nonexistent";
    nothing.home = "/nonexistent";
    return std::make_shared<ChromiumBrowserRegistry>(ChromiumBrowserAccess(
        ChromiumBrowserLocator(std::move(nothing)),
        [](const ChromiumBrowserAccess::LaunchRequest&) -> std::expected<DevToolsEndpoint, std::string> {
            return std::unexpected("No browser is started in tests.");
        }));
}

} // namespace navorel
