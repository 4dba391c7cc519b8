/*
 * Hands a script-reported browser version and its target to the shared user-defaults manager to
 * keep.
 */
#include "BrowserVersionRecording.h"

#include "State/UserDefaultsManager.h"

namespace navorel {

void recordBrowserVersion(const std::string& version, const TargetContext& targetContext) {
    UserDefaultsManager::shared().recordBrowserVersion(version, targetContext);
}

} // namespace navorel
