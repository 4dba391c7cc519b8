// A title lookup that finds nothing in a big menu, against one plain AT-SPI
// walk of the same menus, on a desktop of its own with our GTK menu fixture:
//   MenuLookupBenchmark [items, default 3600] [rounds, default 3]
// The plain walk reads each element's role, name and children one call at a
// time, as the simplest client would; it runs in a process of its own so
// that its connection shares nothing with the lookup's. Prints each round's
// times and the lookup's share of the walk.
#include "Accessibility/LiveAccessibility.h"
#include "AllyKit/AllyApp.h"
#include "AllyKit/AllyError.h"
#include "AllyKit/AllyMenuBar.h"
#include "AllyKit/AllyMenuItem.h"
#include "Dependencies/DependencyValues.h"
#include "TestSupport/AccessibilityDesktop.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/ProgramRun.h"
#include "Workspace/FakeWorkspace.h"

#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

using namespace navorel;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
    std::exit(1);
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The menu bar below the application of `pid`, found breadth first.
AtspiAccessible* menuBarOf(int pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app) continue;
        if (static_cast<int>(atspi_accessible_get_process_id(app, nullptr)) != pid) continue;
        std::deque<AtspiAccessible*> queue{app};
        while (!queue.empty()) {
            AtspiAccessible* element = queue.front();
            queue.pop_front();
            if (atspi_accessible_get_role(element, nullptr) == ATSPI_ROLE_MENU_BAR) return element;
            const gint count = atspi_accessible_get_child_count(element, nullptr);
            for (gint c = 0; c < count; ++c)
                if (AtspiAccessible* child = atspi_accessible_get_child_at_index(element, c, nullptr)) queue.push_back(child);
        }
    }
    return nullptr;
}

// Role, name and children of every element below `element`; how many there were.
int walk(AtspiAccessible* element) {
    int elements = 1;
    (void)atspi_accessible_get_role(element, nullptr);
    g_free(atspi_accessible_get_name(element, nullptr));
    const gint count = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        if (!child) continue;
        elements += walk(child);
        g_object_unref(child);
    }
    return elements;
}

// The child process: one plain walk, printed as "<seconds> <elements>".
int plainWalk(int pid) {
    if (atspi_init() > 1) fail("no accessibility bus");
    AtspiAccessible* bar = menuBarOf(pid);
    if (!bar) fail("the fixture shows no menu bar");
    // What libatspi remembers of the tree from finding the bar is no part of the walk.
    atspi_accessible_clear_cache(bar);
    const auto start = Clock::now();
    const int elements = walk(bar);
    std::printf("%.3f %d\n", secondsSince(start), elements);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--plain-walk") return plainWalk(std::atoi(argv[2]));
    const int items = argc > 1 ? std::atoi(argv[1]) : 3600;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    std::string why;
    auto desktop = AccessibilityDesktop::start(&why);
    if (!desktop) fail(why);
    auto fixture = ChildProcess::start({NAVOREL_GTK_MENU_FIXTURE, "--big", std::to_string(items)}, desktop->environment());
    if (!fixture) fail("the fixture did not start");
    DependencyOverride<AccessibilityKey> accessibility(std::make_shared<LiveAccessibility>());
    auto application = std::make_shared<FakeRunningApplication>("org.navorel.menufixture", "Menu Fixture");
    application->setProcessIdentifier(fixture->pid());
    if (!navorel::testing::eventually([&] { return AllyApp::make(application)->menuBar().has_value(); }))
        fail("the fixture never showed its menu bar");

    std::printf("menu of %d items\n", items);
    for (int round = 1; round <= rounds; ++round) {
        const auto walked = runProgram({argv[0], "--plain-walk", std::to_string(fixture->pid())});
        double walkSeconds = 0;
        int elements = 0;
        if (walked.status != 0 || std::sscanf(walked.out.c_str(), "%lf %d", &walkSeconds, &elements) != 2)
            fail("the plain walk failed: " + walked.err);

        const auto start = Clock::now();
        const auto found = AllyMenuItem::fromTitle(application, "Nowhere", false, StringMatcher::exact);
        const double lookupSeconds = secondsSince(start);
        const std::string outcome = found ? "found" : std::string(rawValue(found.error()));
        std::printf("round %d: plain walk %.3f s (%d elements), lookup %.3f s (%s), lookup/walk %.2f\n", round, walkSeconds,
                    elements, lookupSeconds, outcome.c_str(), lookupSeconds / walkSeconds);
        std::fflush(stdout);
    }
    return 0;
}
