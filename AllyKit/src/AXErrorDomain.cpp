/*
 * Maps each AXError case to its signed numeric code; a value outside the listed cases leaves the
 * switch and gets the same code as failure.
 */
#include "AllyKit/AXErrorDomain.h"

namespace navorel {

std::int32_t errorCode(AXError error) {
    switch (error) {
    case AXError::failure: return -25200;
    case AXError::illegalArgument: return -25201;
    case AXError::invalidUIElement: return -25202;
    case AXError::cannotComplete: return -25204;
    case AXError::attributeUnsupported: return -25205;
    case AXError::actionUnsupported: return -25206;
    case AXError::noValue: return -25212;
    }
    return -25200;
}

} // namespace navorel
