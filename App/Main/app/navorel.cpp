/*
 * Starts the application with every registered action and the current shell's hooks and returns
 * its exit code.
 */
#include "Catalog/ActionCatalog.h"
#include "Main/Application.h"
#include "Main/CurrentShellHooks.h"

int main(int argc, char** argv) {
    return navorel::runApplication(argc, argv,
                                   {.registerActions = navorel::registerAllActions, .hooks = navorel::currentShellHooks()});
}
