#include "AtspiSession.h"

#include "Concurrency/ContinuousClock.h"
#include "Logging/SystemLog.h"
#include "SessionAccessibility.h"

#include <dlfcn.h>

#include <atomic>

namespace navorel {

namespace {
constexpr gint callTimeoutMilliseconds = static_cast<gint>(AtspiSession::callTimeoutSeconds * 1000);
// libatspi can give a program it met only moments ago a longer time-out,
// meant for one still starting. It counts from its own record of the
// program, which is younger than the program: a program stopped long after
// it was first found still got the longer wait, on every lookup. None: every
// call has the one time-out above.
constexpr gint noStartupGrace = -1;
// Enough for any backlog of events, small enough to bound the time it takes.
constexpr int maximumEventDispatches = 10000;

// The session's context, once there is a session.
std::atomic<GMainContext*> sessionContext{nullptr};
} // namespace

} // namespace navorel

// libatspi binds the direct connection it opens to each application to
// GLib's default context, whatever context it was given (it moves only the
// connections it has when it is given one). In a Qt application the main
// thread's event dispatcher runs the default context: it would read the
// replies that the session's thread waits for, and that thread would wait
// out its time-out. libatspi reaches this function through the dynamic
// linker, so this definition comes first and binds every connection of the
// session's libatspi to the session's context.
extern "C" __attribute__((visibility("default"))) void atspi_dbus_connection_setup_with_g_main(DBusConnection* connection,
                                                                                               GMainContext* context) {
    using Setup = void (*)(DBusConnection*, GMainContext*);
    static const auto librarySetup = reinterpret_cast<Setup>(::dlsym(RTLD_NEXT, "atspi_dbus_connection_setup_with_g_main"));
    if (GMainContext* home = navorel::sessionContext.load(); home && (!context || context == g_main_context_default()))
        context = home;
    librarySetup(connection, context);
}

namespace navorel {

AtspiHandle adopt(AtspiAccessible* accessible) {
    if (!accessible) return nullptr;
    // The last handle may go on any thread; libatspi's bookkeeping of its
    // objects changes only on the session's.
    return AtspiHandle(accessible, [session = AtspiSession::shared()](AtspiAccessible* a) { session->release(a); });
}

std::shared_ptr<AtspiSession> AtspiSession::shared() {
    // One per process and never torn down: libatspi cannot be started twice,
    // and handles may be given back while the process ends.
    static AtspiSession* const session = new AtspiSession();
    return std::shared_ptr<AtspiSession>(std::shared_ptr<void>(), session);
}

AtspiSession::AtspiSession() : context_(g_main_context_new()) {
    sessionContext.store(context_);
    connected_ = call([this] {
        // The thread owns the context for good; it is the one libatspi's
        // connections are bound to (see above) and its events arrive on.
        g_main_context_acquire(context_);
        g_main_context_push_thread_default(context_);
        // Once per process, when it first needs other programs'
        // accessibility: programs that start from now on take part.
        if (std::string why; !turnOnSessionAccessibility(&why)) {
            static const SystemLog log("Accessibility");
            log.notice("Could not turn accessibility on for the session: " + why);
        }
        const int status = atspi_init();
        if (status != 0 && status != 1) return false;
        atspi_set_main_context(context_);
        atspi_set_timeout(callTimeoutMilliseconds, noStartupGrace);
        return true;
    });
}

void AtspiSession::release(AtspiAccessible* accessible) {
    if (thread_.isCurrent()) {
        g_object_unref(accessible);
        return;
    }
    thread_.post([accessible] { g_object_unref(accessible); });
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

AtspiHandle AtspiSession::application(int pid, bool* unanswered) {
    if (!connected_) return nullptr;
    AtspiHandle desktop = adopt(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    // A program that does not answer may be the one asked for.
    const auto noteFailure = [&](double startedAt) {
        g_clear_error(&error);
        if (unanswered && ContinuousClock::now() - startedAt >= callTimeoutSeconds * 0.9) *unanswered = true;
    };
    for (gint i = 0; i < count; ++i) {
        double startedAt = ContinuousClock::now();
        AtspiHandle app = adopt(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
        if (error) {
            noteFailure(startedAt);
            continue;
        }
        if (!app) continue;
        startedAt = ContinuousClock::now();
        const guint appPid = atspi_accessible_get_process_id(app.get(), &error);
        if (error) {
            noteFailure(startedAt);
            continue;
        }
        if (static_cast<int>(appPid) == pid) return app;
    }
    return nullptr;
}

} // namespace navorel
