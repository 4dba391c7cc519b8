#pragma once

#include <optional>
#include <string>

namespace navorel::testing {

// Why this test program may see processes it did not start, or none when it
// runs in a process namespace of its own (CTest runs desktop and browser
// tests in one: cmake/run-test-program.sh). A test whose answer hangs
// on the process list - which applications run, whose window is in front -
// skips with this reason rather than mistake someone else's browser for its
// own:
//     if (const auto reason = whyProcessesAreShared()) GTEST_SKIP() << *reason;
std::optional<std::string> whyProcessesAreShared();

} // namespace navorel::testing
