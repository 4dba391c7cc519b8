// The application as tests launch it: the product's actions plus the
// diagnostic ones. Each start is recorded in the file that the test names, so
// that a test can count launches.

#include "Catalog/ActionCatalog.h"
#include "DiagnosticActions.h"
#include "Dependencies/DependencyValues.h"
#include "Keyboard/LiveKeyboardSystem.h"
#include "Main/Application.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (const char* record = std::getenv("NAVOREL_TEST_LAUNCH_RECORD")) {
        std::ofstream(record, std::ios::app) << ::getpid() << '\n';
    }
    // Key tests send the keys to an X server of their own.
    if (const char* display = std::getenv("NAVOREL_TEST_KEYBOARD_DISPLAY")) {
        navorel::DependencyValues::set<navorel::KeyboardSystemKey>(
            std::make_shared<navorel::LiveKeyboardSystem>(display));
    }
    return navorel::runApplication(argc, argv, {.registerActions = [](navorel::ActionRegistry& registry) {
                                                    navorel::registerAllActions(registry);
                                                    navorel::diagnostics::registerDiagnosticActions(registry);
                                                }});
}
