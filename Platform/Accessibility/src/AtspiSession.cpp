#include "AtspiSession.h"

namespace navorel {

namespace {
// A hung application must not hang a lookup: each call waits this long.
constexpr gint callTimeoutMilliseconds = 2000;
constexpr gint startupTimeoutMilliseconds = 5000;
// Enough for any backlog of events, small enough to bound the time it takes.
constexpr int maximumEventDispatches = 10000;
} // namespace

AtspiHandle adopt(AtspiAccessible* accessible) {
    if (!accessible) return nullptr;
    // The last handle may go on any thread; libatspi's bookkeeping of its
    // objects must not change under another thread's call.
    return AtspiHandle(accessible, [session = AtspiSession::shared()](AtspiAccessible* a) {
        auto lock = session->lock();
        g_object_unref(a);
    });
}

std::shared_ptr<AtspiSession> AtspiSession::shared() {
    // One per process and never torn down: libatspi cannot be started twice.
    static const std::shared_ptr<AtspiSession> session(new AtspiSession());
    return session;
}

AtspiSession::AtspiSession() {
    // Events go to a context of our own that only `drainEvents` runs, so they
    // never reach libatspi on another thread (an application's main loop runs
    // the default context).
    context_ = g_main_context_new();
    const int status = atspi_init();
    connected_ = status == 0 || status == 1;
    if (connected_) {
        atspi_set_main_context(context_);
        atspi_set_timeout(callTimeoutMilliseconds, startupTimeoutMilliseconds);
    }
}

void AtspiSession::drainEvents() {
    for (int i = 0; i < maximumEventDispatches && g_main_context_iteration(context_, FALSE); ++i) {
    }
}

std::optional<AtspiRole> roleOf(AtspiAccessible* accessible) {
    if (!accessible) return std::nullopt;
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return role;
}

std::optional<std::string> nameOf(AtspiAccessible* accessible) {
    if (!accessible) return std::nullopt;
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_name(accessible, &error);
    if (error) {
        g_error_free(error);
        g_free(name);
        return std::nullopt;
    }
    std::string out = name ? name : "";
    g_free(name);
    return out;
}

AtspiHandle AtspiSession::application(int pid) {
    if (!connected_) return nullptr;
    AtspiHandle desktop = adopt(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    for (gint i = 0; i < count; ++i) {
        AtspiHandle app = adopt(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
        if (error) {
            g_clear_error(&error);
            continue;
        }
        if (!app) continue;
        const guint appPid = atspi_accessible_get_process_id(app.get(), &error);
        if (error) {
            g_clear_error(&error);
            continue;
        }
        if (static_cast<int>(appPid) == pid) return app;
    }
    return nullptr;
}

} // namespace navorel
