#pragma once

namespace navorel {

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl-C) quit the Qt event
// loop instead of ending the process on the spot, so that the application
// still takes its way out: the socket closes and the headless browsers it
// started end with it. Call once, after the QApplication exists.
void quitOnTerminationSignals();

} // namespace navorel
