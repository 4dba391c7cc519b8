#pragma once

#include <chrono>
#include <functional>

namespace navorel::testing {

// How long a test waits for a fixture it starts - an X server, a bus, a
// window manager, a browser, a program of its own - to be ready. Each takes
// a second or two on an idle machine, and over ten seconds at a load of
// several times the processors; one that is not ready within this limit
// fails the test, which says what did not start.
inline constexpr std::chrono::seconds fixtureStartLimit{60};

// Polls `condition` until it holds or `limit` has passed; answers whether it
// held. Tests wait for what they check with it instead of sleeping for a
// moment that a busy machine overruns. The limit is generous on purpose: a
// passing test never waits it out.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20),
                std::chrono::milliseconds interval = std::chrono::milliseconds(50));

} // namespace navorel::testing
