#include "Accessibility/LiveAccessibility.h"

#include "AtspiSession.h"
#include "LiveElement.h"

namespace navorel {

LiveAccessibility::LiveAccessibility() = default;

LiveAccessibility::~LiveAccessibility() = default;

// The process's connection to the accessibility bus turns it on as it is made.
void LiveAccessibility::turnOnForSession() { AtspiSession::shared(); }

AXUIElement LiveAccessibility::createApplication(int processIdentifier) {
    return std::make_shared<LiveApplicationElement>(AtspiSession::shared(), processIdentifier);
}

} // namespace navorel
