/*
 * Implements the test-only actions and the peer entity's lookups over a fixed list of three peers,
 * which knownPeers builds afresh on each call. Each perform except Echo's first arms the delayed
 * shutdown through activateDelayedShutdownForAction. Echo first rejects blank text and only then
 * arms. registerDiagnosticActions makes all five actions known to a registry.
 */
#include "DiagnosticActions.h"

#include "Concurrency/ContinuousClock.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace navorel::diagnostics {

namespace {
// The last one's identifier is a number, as a key's code is.
std::vector<Peer> knownPeers() { return {{"alpha", "Alpha"}, {"beta", "Beta"}, {"49", "Forty-Nine"}}; }
} // namespace

IntentItemCollection<Peer> PeersProvider::results() const {
    const auto peers = knownPeers();
    // Offers two sections, one holding alpha and one holding beta. The third peer, "49", appears
    // in neither section and can only be reached by identifier through PeerQuery.
    return {{{LocalizedText{"entity.DiagnosticPeer.query.section.first", "First"}, {{peers[0], std::nullopt}}},
             {LocalizedText{"entity.DiagnosticPeer.query.section.others", "Others"}, {{peers[1], std::nullopt}}}}};
}

std::optional<Peer> PeersProvider::defaultResult() const { return knownPeers().front(); }

std::vector<Peer> PeerQuery::entitiesFor(const std::vector<std::string>& identifiers) const {
    std::vector<Peer> out;
    for (const auto& peer : knownPeers()) {
        // Results keep the fixed list's order, not the request's, and unknown identifiers are
        // skipped: {"nope", "49"} yields only Forty-Nine.
        if (std::ranges::find(identifiers, peer.id) != identifiers.end()) out.push_back(peer);
    }
    return out;
}

std::expected<IntentResult, IntentError> Echo::perform() {
    // Empty text, or text of only spaces, tabs and newlines, asks for a value instead of running,
    // and this happens before the shutdown is armed.
    if (text.value().find_first_not_of(" \t\n") == std::string::npos) return std::unexpected(text.needsValueError());
    activateDelayedShutdownForAction();
    if (fails.value()) return std::unexpected(ActionError{"DiagnosticError", "requested", "The echo failed as asked"});
    std::string out;
    // A repetitions value of zero or below appends nothing, so "ab" with 3 gives "ababab", and any
    // attachment's data then follows once.
    for (std::int64_t i = 0; i < repetitions.value(); ++i) out += text.value();
    if (attachment.value()) out += attachment.value()->data;
    return IntentResult::result(out);
}

std::expected<IntentResult, IntentError> ProcessInfo::perform() {
    activateDelayedShutdownForAction();
    return IntentResult::result(static_cast<std::int64_t>(::getpid()));
}

std::expected<IntentResult, IntentError> ShutdownState::perform() {
    activateDelayedShutdownForAction();
    // Reads the delayed-shutdown state on the main executor and blocks until it answers, after
    // this action's own arming above.
    const bool requested = dependency<MainExecutorKey>()->postAndWait(
        [] { return dependency<DelayedShutdownKey>()->isActivationRequested(); });
    return IntentResult::result(requested);
}

std::expected<IntentResult, IntentError> WaitForFile::perform() {
    activateDelayedShutdownForAction();
    const std::filesystem::path awaited = path.value();
    // The temporary stream creates or truncates "<path>.running" and closes at the end of the
    // statement, which tells the test that the wait has begun.
    std::ofstream(awaited.string() + ".running").flush();
    const double deadline = ContinuousClock::now() + 60;
    while (!std::filesystem::exists(awaited) && ContinuousClock::now() < deadline) ContinuousClock::sleep(0.02);
    return IntentResult::result(std::filesystem::exists(awaited));
}

std::expected<IntentResult, IntentError> PickPeer::perform() {
    activateDelayedShutdownForAction();
    return IntentResult::result(peer.value());
}

void registerDiagnosticActions(ActionRegistry& registry) {
    registry.add<Echo>();
    registry.add<ProcessInfo>();
    registry.add<ShutdownState>();
    registry.add<WaitForFile>();
    registry.add<PickPeer>();
}

} // namespace navorel::diagnostics
