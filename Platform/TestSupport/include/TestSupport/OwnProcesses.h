#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace navorel::testing {

// Why this test program may see processes it did not start.
struct SharedProcesses {
    std::string reason;
    // A program the suite installs (tini) is missing: a fault of the
    // machine's setup, not something it lacks by design.
    bool programMissing = false;
};

// Why this test program may see processes it did not start, or none when it
// runs in a process namespace of its own (CTest runs desktop and browser
// tests in one: cmake/run-test-program.sh).
std::optional<SharedProcesses> whyProcessesAreShared();

} // namespace navorel::testing

// Opens a test whose answer hangs on the process list - which applications
// run, whose window is in front - so that it never mistakes someone else's
// browser for its own: where the program shares the process list, the test
// fails when a program the suite installs is missing, and skips, saying why,
// where the kernel allows no namespace of its own or the program runs
// outside CTest.
#define NAVOREL_NEEDS_OWN_PROCESSES()                                                     \
    do {                                                                                  \
        if (const auto shared = ::navorel::testing::whyProcessesAreShared()) {           \
            if (shared->programMissing) FAIL() << shared->reason;                         \
            GTEST_SKIP() << shared->reason;                                               \
        }                                                                                 \
    } while (false)
