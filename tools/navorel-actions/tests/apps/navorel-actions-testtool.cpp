// The front end as tests run it: the product's actions plus the diagnostic
// ones, launching the test build of the application.

#include "Catalog/ActionCatalog.h"
#include "DiagnosticActions.h"
#include "NavorelActions/ActionsTool.h"
#include "NavorelActions/ApplicationLauncher.h"

#include <iostream>

int main(int argc, char** argv) {
    navorel::ActionRegistry registry;
    navorel::registerAllActions(registry);
    navorel::diagnostics::registerDiagnosticActions(registry);
    return navorel::runActionsTool({argv + 1, argv + argc},
                                   {registry, std::cout, std::cerr, [](const nlohmann::json& request) {
                                        return navorel::sendToApplication(request, NAVOREL_TEST_APPLICATION, {"--hidden"});
                                    },
                                    navorel::terminalConfirmation()});
}
