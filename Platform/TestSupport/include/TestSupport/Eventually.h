#pragma once

#include <chrono>
#include <functional>

namespace navorel::testing {

// Polls `condition` until it holds or `limit` has passed; answers whether it
// held. Tests wait for what they check with it instead of sleeping for a
// moment that a busy machine overruns. The limit is generous on purpose: a
// passing test never waits it out.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20),
                std::chrono::milliseconds interval = std::chrono::milliseconds(50));

} // namespace navorel::testing
