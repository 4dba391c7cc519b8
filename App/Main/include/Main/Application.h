#pragma once

#include "Intents/ActionRegistry.h"

#include <functional>

namespace navorel {

struct ApplicationSetup {
    // Fills the registry of the actions that the application serves.
    std::function<void(ActionRegistry&)> registerActions;
};

// The application process. Started with --hidden (as the front end starts it)
// it shows nothing, serves actions on its socket and quits through the delayed
// shutdown; started otherwise it shows its main window. A second start hands
// over to the running one and ends.
int runApplication(int argc, char** argv, const ApplicationSetup& setup);

} // namespace navorel
