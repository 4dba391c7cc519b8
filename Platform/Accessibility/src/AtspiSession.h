#pragma once

#include "Concurrency/ThreadExecutor.h"

#include <atspi/atspi.h>

#include <memory>
#include <optional>
#include <string>

namespace navorel {

using AtspiHandle = std::shared_ptr<AtspiAccessible>;

// Takes over one reference, given back on the session's thread.
AtspiHandle adopt(AtspiAccessible* accessible);

// The process's one connection to the accessibility bus and the one thread
// that talks to it. libatspi is not thread-safe, and a reply is only seen by
// the thread that reads the connection it arrives on: every call into
// libatspi runs on this thread, which owns the GLib context that all of
// libatspi's connections are bound to. No other loop (Qt's GLib dispatcher
// on the main thread included) runs that context.
class AtspiSession {
public:
    // How long one call waits for a program's answer: a hung program must
    // not hang a lookup.
    static constexpr double callTimeoutSeconds = 2.0;

    static std::shared_ptr<AtspiSession> shared();

    // Runs `work` on the session's thread and waits for its result; inline
    // when called there already.
    template <class Work>
    auto call(Work&& work) -> std::invoke_result_t<Work&> {
        return thread_.postAndWait(std::forward<Work>(work));
    }

    // Whether the accessibility bus could be reached.
    bool connected() const { return connected_; }

    // Hands the events that arrived since the last call to libatspi, so that
    // nothing piles up on the connections. On the session's thread.
    void drainEvents();

    // The application of the process, from the desktop's list; none when
    // it has not registered (yet), and then `unanswered` tells whether some
    // program in the list did not answer in time. On the session's thread.
    AtspiHandle application(int pid, bool* unanswered = nullptr);

private:
    friend AtspiHandle adopt(AtspiAccessible* accessible);

    AtspiSession();
    void release(AtspiAccessible* accessible);

    ThreadExecutor thread_;
    GMainContext* context_ = nullptr;
    bool connected_ = false;
};

// Role and name reads with failures as none. On the session's thread.
std::optional<AtspiRole> roleOf(AtspiAccessible* accessible);
std::optional<std::string> nameOf(AtspiAccessible* accessible);

} // namespace navorel
