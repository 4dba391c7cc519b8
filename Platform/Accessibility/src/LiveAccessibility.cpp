#include "Accessibility/LiveAccessibility.h"

#include "AtspiSession.h"
#include "LiveElement.h"

namespace navorel {

LiveAccessibility::LiveAccessibility() : session_(AtspiSession::shared()) {}

LiveAccessibility::~LiveAccessibility() = default;

AXUIElement LiveAccessibility::createApplication(int processIdentifier) {
    return std::make_shared<LiveApplicationElement>(session_, processIdentifier);
}

} // namespace navorel
