#pragma once

#include "Intents/ActionRegistry.h"
#include "Shell/ShellHooks.h"

#include <functional>

class QMenuBar;
class QWidget;

namespace navorel {

struct ApplicationSetup {
    // Fills the registry of the actions that the application serves.
    std::function<void(ActionRegistry&)> registerActions;
    // The operations that the shell's menus and start-up reach.
    ShellHooks hooks;
};

// The application process. `--help` and `--version` print and end at once.
// Started with --hidden (as the front end starts it) it shows nothing,
// serves actions on its socket and quits through the delayed shutdown;
// started otherwise it shows its main window. A second start hands over to
// the running one and ends.
int runApplication(int argc, char** argv, const ApplicationSetup& setup);

// A menu bar with the application's commands, for a window of the shell.
// Only while the application runs.
QMenuBar* makeApplicationMenuBar(QWidget* parent);

} // namespace navorel
