#include "MinimalClient.h"

#include "DevTools/DevToolsConnection.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace navorel::bench {

using nlohmann::json;

int rawEvaluate(unsigned short port, const std::string& browserPath, const std::string& pageTargetId,
                const std::string& expression) {
    auto connection = DevToolsConnection::connect("127.0.0.1", port, browserPath);
    if (!connection) return 4;
    // `flatten` lets later commands reach the page over this same connection by adding the
    // returned sessionId.
    auto attached = (*connection)->call("Target.attachToTarget", {{"targetId", pageTargetId}, {"flatten", true}});
    if (!attached || !attached->contains("sessionId")) return 1;
    auto value = (*connection)->call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                                     (*attached)["sessionId"].get<std::string>());
    if (!value || !value->contains("result")) return 1;
    // Prints JSON null when the result carries no `value` field.
    std::printf("%s\n", (*value)["result"].value("value", json()).dump().c_str());
    return 0;
}

int rawListTabs(unsigned short port, const std::string& browserPath) {
    auto connection = DevToolsConnection::connect("127.0.0.1", port, browserPath);
    if (!connection) return 4;
    auto listed = (*connection)->call("Target.getTargets", {{"filter", json::array({{{"type", "tab"}}})}});
    if (!listed || !listed->contains("targetInfos")) return 1;
    std::size_t tabs = 0;
    for (const auto& info : (*listed)["targetInfos"]) {
        // Counts only the tab entries that have both a title and a URL.
        if (info.value("type", "") == "tab" && info.contains("title") && info.contains("url")) ++tabs;
    }
    std::printf("%zu\n", tabs);
    return 0;
}

int rawListTabsWithLoading(unsigned short port, const std::string& browserPath) {
    using Clock = std::chrono::steady_clock;
    // Each tab reports its page as it is attached: the page's session comes
    // as an event on the tab's session. Declared before the connection, so
    // they outlive its reader.
    std::mutex mutex;
    // Filled by the connection's event handler and read back below under `mutex`.
    std::vector<std::string> pageSessions;
    auto connection = DevToolsConnection::connect("127.0.0.1", port, browserPath);
    if (!connection) return 4;
    DevToolsConnection& browser = **connection;
    browser.addEventHandler([&](const std::string& method, const json& params, const std::string& session) {
        // Only attach events that arrive on a tab's session are wanted; events on the browser
        // session have an empty session.
        if (method != "Target.attachedToTarget" || session.empty()) return;
        if (params.value("targetInfo", json::object()).value("type", "") != "page") return;
        std::lock_guard lock(mutex);
        pageSessions.push_back(params.value("sessionId", ""));
    });
    auto listed = browser.call("Target.getTargets", {{"filter", json::array({{{"type", "tab"}}})}});
    if (!listed || !listed->contains("targetInfos")) return 1;
    // A single 60-second deadline covers every await below, not each one separately.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::vector<DevToolsConnection::PendingCall> attaching;
    // All attach requests are sent before any reply is awaited, so they travel together in one
    // round.
    for (const auto& info : (*listed)["targetInfos"]) {
        if (info.value("type", "") == "tab")
            attaching.push_back(browser.send("Target.attachToTarget", {{"targetId", info.value("targetId", "")}, {"flatten", true}}));
    }
    std::vector<DevToolsConnection::PendingCall> following;
    for (auto& call : attaching) {
        auto attached = browser.await(call, deadline, "Target.attachToTarget");
        if (!attached || !attached->contains("sessionId")) return 1;
        // Auto-attach on the tab's session makes the browser attach the tab's page and announce it
        // as an event, which fills `pageSessions`.
        following.push_back(browser.send("Target.setAutoAttach",
                                         {{"autoAttach", true}, {"waitForDebuggerOnStart", false}, {"flatten", true}},
                                         (*attached)["sessionId"].get<std::string>()));
    }
    // A tab's page is reported before the tab answers.
    for (auto& call : following) {
        // Because each page is announced before its tab answers, `pageSessions` is complete once
        // every await here has succeeded.
        if (!browser.await(call, deadline, "Target.setAutoAttach")) return 1;
    }
    std::vector<DevToolsConnection::PendingCall> reading;
    {
        // Locked because the event handler may still append from the connection's reader.
        std::lock_guard lock(mutex);
        for (const auto& session : pageSessions)
            reading.push_back(browser.send("Runtime.evaluate", {{"expression", "document.readyState"}, {"returnByValue", true}}, session));
    }
    for (auto& call : reading) {
        // Only checks that each page answered; the readyState values themselves are never
        // inspected.
        if (!browser.await(call, deadline, "Runtime.evaluate")) return 1;
    }
    // Prints the number of tabs, not the number of page sessions that were read.
    std::printf("%zu\n", attaching.size());
    return 0;
}

} // namespace navorel::bench
