/*
 * Records, at each pause of the action environment, a snapshot of the window names held in its own
 * defaults.
 */
#include "support/WindowActionEnvironment.h"

#include "State/SharedKeys.h"

namespace navorel::testing {

WindowActionEnvironment::WindowActionEnvironment() {
    alsoAtPause_ = [this] { namesAtPause.push_back(storedNames()); };
}

std::map<std::string, std::string> WindowActionEnvironment::storedNames() const { return givenWindowNames().get(); }

} // namespace navorel::testing
