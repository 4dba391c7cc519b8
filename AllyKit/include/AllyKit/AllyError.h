#pragma once

#include "Intents/IntentError.h"
#include "Intents/LocalizedText.h"

#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// The accessibility library's failures. Each one's raw value is its English
// message, which is also its localisation key. Some messages name what the
// failure is about (the program, the title filter) where they hold "%@".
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
    // The program runs but did not answer its accessibility calls in time.
    appNotResponding,
    // The program ended while it was being looked at.
    appQuit,
    titleFilterInvalid,
    titleFilterTimedOut,
    menuLookupTimedOut,
    // Keys were still to be typed when the key action's time ran out.
    typingTimedOut,
};

std::string_view rawValue(AllyError error);
// None for any text that is no error's message.
std::optional<AllyError> allyError(std::string_view rawValue);

// The message in the current language (the English message when there is no
// translation).
std::string errorDescription(AllyError error);
// How the workflow tool shows the error: the same message.
LocalizedText localizedStringResource(AllyError error);
// The error as an action reports it; `subject` takes the place of "%@" in
// the message (the program's name, or the title filter as given).
ActionError actionError(AllyError error, std::string_view subject = {});

} // namespace navorel
