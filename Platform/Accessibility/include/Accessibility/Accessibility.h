#pragma once

#include "Accessibility/AccessibilityElement.h"

#include <memory>

namespace navorel {

// The way into other applications' user interfaces.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // The element of the application with this process identifier. Always a
    // handle; when no such application takes part in accessibility, every
    // call on it fails.
    virtual AXUIElement createApplication(int processIdentifier) = 0;

    // How long calls on elements without a timeout of their own wait.
    virtual void setGlobalMessagingTimeout(float seconds) { (void)seconds; }

    // Has accessibility turned on for the desktop session where it is off,
    // as assistive tools do, so that programs started from now on take part
    // (a Qt program decides once, as it starts). Once per process; any
    // first use does it as well.
    virtual void turnOnForSession() {}
};

struct AccessibilityKey {
    using Value = std::shared_ptr<Accessibility>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
