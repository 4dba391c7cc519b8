/*
 * Turns a browser's installed flag and stored status into its row's symbol, colour, animation and
 * text.
 */
#include "Onboarding/BrowserPermissionRow.h"

#include "Localization/Localization.h"

namespace navorel {

BrowserPermissionRow browserPermissionRow(const std::string& browserName, bool installed,
                                          std::optional<AssistiveAccessStatus> status) {
    using Colour = BrowserPermissionRow::Colour;
    // Not installed takes precedence over any stored status and is the only case whose text is
    // more than the bare name.
    if (!installed) {
        auto text = withPlaceholdersFilled(localized("onboarding.browserPermissions.notInstalled", "%@ (not installed)",
                                                     "Onboarding browser-permission row of a browser that is not "
                                                     "installed. %@ is the browser's name and remains verbatim."),
                                           {browserName});
        return {"minus.circle", Colour::secondary, false, text};
    }
    // A missing status counts as unknown; unknown, and appNotInstalled for a browser that is
    // installed, both end at the question-mark row below.
    switch (status.value_or(AssistiveAccessStatus::unknown)) {
    case AssistiveAccessStatus::requesting:
        // Only the requesting state is animated.
        return {"checkmark.circle.badge.questionmark", Colour::blue, true, browserName};
    case AssistiveAccessStatus::granted: return {"checkmark.circle", Colour::green, false, browserName};
    case AssistiveAccessStatus::denied: return {"clear", Colour::red, false, browserName};
    case AssistiveAccessStatus::unknown:
    case AssistiveAccessStatus::appNotInstalled: break;
    }
    return {"questionmark.circle", Colour::secondary, false, browserName};
}

} // namespace navorel
