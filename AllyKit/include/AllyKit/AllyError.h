#pragma once

#include "Intents/IntentError.h"
#include "Intents/LocalizedText.h"

#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// The accessibility library's failures. Each one's raw value is its English
// message, which is also its localisation key.
enum class AllyError {
    appCouldNotBeActivated,
    appHasNoMenuBar,
    windowNotFound,
    windowsNotFound,
    menuItemNotFound,
    menuItemInactive,
    buttonNotFound,
    buttonInactive,
    elementNotFound,
    cantFullscreenFloatingWindows,
};

std::string_view rawValue(AllyError error);
// None for any text that is no error's message.
std::optional<AllyError> allyError(std::string_view rawValue);

// The message in the current language (the English message when there is no
// translation).
std::string errorDescription(AllyError error);
// How the workflow tool shows the error: the same message.
LocalizedText localizedStringResource(AllyError error);
// The error as an action reports it.
ActionError actionError(AllyError error);

} // namespace navorel
