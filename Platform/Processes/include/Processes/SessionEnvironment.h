#pragma once

#include <string>
#include <utility>
#include <vector>

namespace navorel {

// One variable of an environment: its name and its value.
using EnvironmentVariable = std::pair<std::string, std::string>;

// Keeps this process's environment as the user's session gave it, before the
// process changes it for itself (without a display the application runs Qt
// offscreen, for one): the programs it starts are the user's and get the
// user's session, not the application's own settings. Called once, first
// thing at the start, before any thread runs.
void recordSessionEnvironment();

// The environment, as "NAME=value" entries, for a program this process
// starts: the one recorded at the start (this process's current one when
// none was), with `variables` set over it. The marks of this process's own
// start (its startup notification, the desktop entry it was launched from)
// are left out: they tell of this process, never of what it starts.
std::vector<std::string> sessionEnvironment(const std::vector<EnvironmentVariable>& variables = {});

} // namespace navorel
