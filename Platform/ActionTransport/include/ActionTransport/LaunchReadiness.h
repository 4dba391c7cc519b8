#pragma once

#include "ActionTransport/UniqueFd.h"

#include <expected>
#include <optional>
#include <string>

namespace navorel {

// How a launched application tells the front end that launched it that its
// socket listens, so that the front end connects at that moment instead of
// trying the socket again and again: the front end hands the application one
// end of a connected socket pair, and the application writes one byte there
// once it serves (a socket rather than a pipe, so that a front end that gave
// up meanwhile costs no SIGPIPE). The channel closes without a byte when the
// application ends first, or hands its request over to another instance,
// which the front end then waits for at the socket as before.

// The environment variable that names the inherited descriptor.
inline constexpr const char* readinessVariable = "NAVOREL_READY_FD";

// The front end's side. Both ends close on exec; the launcher gives the
// application's end to the child itself.
struct ReadinessChannel {
    UniqueFd frontEnd;
    UniqueFd applicationEnd;
};
std::expected<ReadinessChannel, std::string> makeReadinessChannel();

enum class Readiness { ready, ended, waiting };
// Waits on the front end's end at most `seconds`: `ready` once the byte
// came, `ended` when the channel closed without it, `waiting` when time ran
// out.
Readiness awaitReadiness(const UniqueFd& frontEnd, double seconds);

// The application's side: the descriptor its launcher passed, if any. The
// variable is cleared and the descriptor closes on exec, so that nothing the
// application starts (a browser) holds the channel open.
std::optional<UniqueFd> takeReadinessDescriptor();

// Writes the byte and closes the descriptor.
void announceReadiness(UniqueFd descriptor);

} // namespace navorel
