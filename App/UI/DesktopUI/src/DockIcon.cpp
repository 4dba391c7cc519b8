#include "DesktopUI/DockIcon.h"

#include "DesktopUI/ApplicationPresence.h"
#include "Dependencies/DependencyValues.h"

namespace navorel {

bool DockIcon::isEnabled() {
    return dependency<ApplicationPresenceKey>()->activationPolicy() == ActivationPolicy::regular;
}

void DockIcon::show() {
    auto presence = dependency<ApplicationPresenceKey>();
    if (presence->activationPolicy() != ActivationPolicy::regular) presence->setActivationPolicy(ActivationPolicy::regular);
}

// The desktop takes the change at once, so the hide needs no delay.
void DockIcon::hide() {
    auto presence = dependency<ApplicationPresenceKey>();
    if (presence->activationPolicy() != ActivationPolicy::accessory)
        presence->setActivationPolicy(ActivationPolicy::accessory);
}

} // namespace navorel
