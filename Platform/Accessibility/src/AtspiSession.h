#pragma once

#include <atspi/atspi.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace navorel {

using AtspiHandle = std::shared_ptr<AtspiAccessible>;

// Takes over one reference, given back under the session's lock.
AtspiHandle adopt(AtspiAccessible* accessible);

// The process's one connection to the accessibility bus. libatspi is not
// thread-safe: every call into it is made while holding `lock()`.
class AtspiSession {
public:
    static std::shared_ptr<AtspiSession> shared();

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }

    // Whether the bus was reached.
    bool isConnected() const { return connected_; }

    // Hands the events that arrived since the last call to libatspi, so that
    // nothing piles up on the connection. Call with the lock held.
    void drainEvents();

    // The application of the process, from the desktop's list; none when
    // it has not registered (yet).
    AtspiHandle application(int pid);

private:
    AtspiSession();
    std::recursive_mutex mutex_;
    GMainContext* context_ = nullptr;
    bool connected_ = false;
};

// Role and name reads with failures as none.
std::optional<AtspiRole> roleOf(AtspiAccessible* accessible);
std::optional<std::string> nameOf(AtspiAccessible* accessible);

} // namespace navorel
