// The application as the window tests launch it: the product's actions plus
// the windows action, through which a test looks at the windows and works
// them as a person would.

#include "Catalog/ActionCatalog.h"
#include "Main/Application.h"
#include "Main/CurrentShellHooks.h"
#include "WindowTestActions.h"

int main(int argc, char** argv) {
    return navorel::runApplication(argc, argv,
                                   {.registerActions =
                                        [](navorel::ActionRegistry& registry) {
                                            navorel::registerAllActions(registry);
                                            navorel::testing::registerWindowTestActions(registry);
                                        },
                                    .hooks = navorel::currentShellHooks()});
}
