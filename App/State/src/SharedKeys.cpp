/*
 * Opens the two shared values on the store given by the UserDefaultsKey dependency, so an override
 * of that dependency chooses the store.
 */
#include "State/SharedKeys.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "Dependencies/DependencyValues.h"

namespace navorel {

BrowserStates defaultBrowserStates() {
    BrowserStates states;
    // One default-constructed state per supported browser, keyed by its identifier.
    for (const auto& browser : supportedBrowsers()) states.emplace(browser.id(), BrowserState{});
    return states;
}

SharedValue<BrowserStates> browserStatesKey() {
    return openShared(BrowserStatesUserDefaultsKey{"e09e6ffa", dependency<UserDefaultsKey>()}, defaultBrowserStates());
}

SharedValue<std::map<std::string, std::string>> givenWindowNames() {
    // An empty dictionary when nothing usable is stored.
    return openShared(StringDictionaryUserDefaultsKey{"97db2995", dependency<UserDefaultsKey>()}, {});
}

} // namespace navorel
