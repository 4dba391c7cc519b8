// The application as tests launch it: the product's actions plus the
// diagnostic ones. Each start is recorded in the file that the test names, so
// that a test can count launches.

#include "Catalog/ActionCatalog.h"
#include "DiagnosticActions.h"
#include "Main/Application.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (const char* record = std::getenv("NAVOREL_TEST_LAUNCH_RECORD")) {
        std::ofstream(record, std::ios::app) << ::getpid() << '\n';
    }
    return navorel::runApplication(argc, argv, {.registerActions = [](navorel::ActionRegistry& registry) {
                                                    navorel::registerAllActions(registry);
                                                    navorel::diagnostics::registerDiagnosticActions(registry);
                                                }});
}
