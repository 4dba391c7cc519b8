#pragma once

#include "State/UserDefaultsKeys.h"

namespace navorel {

// The browser states in the application's defaults under "e09e6ffa"; when
// nothing usable is stored, one new entry per supported browser.
SharedValue<BrowserStates> browserStatesKey();

// The new entry of every supported browser.
BrowserStates defaultBrowserStates();

// Names given to windows at creation, by the window's full identifier, under
// "97db2995"; empty by default.
SharedValue<std::map<std::string, std::string>> givenWindowNames();

} // namespace navorel
