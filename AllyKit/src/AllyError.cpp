/*
 * Holds one table that ties each AllyError to its case name and its English message. The functions
 * here look errors up in that table both ways and wrap them for callers. Each message serves as
 * the error's raw value and is passed as text to localization; a "%@" in it is filled with a
 * subject by actionError.
 */
#include "AllyKit/AllyError.h"

#include "Localization/Localization.h"

#include <array>
#include <utility>

namespace navorel {

namespace {
// name is the identifier reported as an error code; message is the user-facing text with any
// placeholders left in it.
struct ErrorCase {
    AllyError value;
    std::string_view name;
    std::string_view message;
};

// The functions here scan this table linearly; an AllyError value missing from it yields empty
// name and message strings.
constexpr std::array<ErrorCase, 16> cases{{
    {AllyError::appCouldNotBeActivated, "appCouldNotBeActivated", "The app couldn't be activated or launched"},
    {AllyError::appHasNoMenuBar, "appHasNoMenuBar", "The app doesn't have a menu bar"},
    {AllyError::windowNotFound, "windowNotFound", "The requested window couldn't be found"},
    {AllyError::windowsNotFound, "windowsNotFound", "The app doesn't have any open windows"},
    {AllyError::menuItemNotFound, "menuItemNotFound", "The requested menu item couldn't be found"},
    {AllyError::menuItemInactive, "menuItemInactive", "The requested menu item is not active or enabled"},
    {AllyError::buttonNotFound, "buttonNotFound", "The requested button couldn't be found"},
    {AllyError::buttonInactive, "buttonInactive", "The requested button is not active or enabled"},
    {AllyError::elementNotFound, "elementNotFound", "The requested UI element couldn't be found"},
    {AllyError::cantFullscreenFloatingWindows, "cantFullscreenFloatingWindows", "Floating windows don't support fullscreen"},
    {AllyError::appNotResponding, "appNotResponding", "%@ is not responding: it didn't answer its accessibility calls in time"},
    {AllyError::appQuit, "appQuit", "%@ quit while its menus were being looked through"},
    {AllyError::titleFilterInvalid, "titleFilterInvalid", "The title filter “%@” isn't a valid regular expression"},
    {AllyError::titleFilterTimedOut, "titleFilterTimedOut",
     "The title filter “%@” took too long to match a menu title"},
    {AllyError::menuLookupTimedOut, "menuLookupTimedOut", "Looking through the app's menus didn't finish in time"},
    {AllyError::typingTimedOut, "typingTimedOut", "Typing didn't finish in time: it stopped after %@ characters"},
}};

// Returns null for a value not in the table, and callers turn that into an empty view.
const ErrorCase* caseOf(AllyError error) {
    for (const auto& entry : cases) {
        if (entry.value == error) return &entry;
    }
    return nullptr;
}
} // namespace

std::string_view rawValue(AllyError error) {
    const ErrorCase* entry = caseOf(error);
    return entry ? entry->message : std::string_view();
}

// Reverse lookup by message text, not by name; the first entry with equal text wins.
std::optional<AllyError> allyError(std::string_view raw) {
    for (const auto& entry : cases) {
        if (entry.message == raw) return entry.value;
    }
    return std::nullopt;
}

// The subject fills the placeholder and defaults to "The app" when empty. The result carries the
// domain "AllyError", the case name as its code and the localized, filled message.
ActionError actionError(AllyError error, std::string_view subject) {
    const ErrorCase* entry = caseOf(error);
    std::string message =
        withPlaceholdersFilled(errorDescription(error), {subject.empty() ? std::string("The app") : std::string(subject)});
    return ActionError{"AllyError", std::string(entry ? entry->name : std::string_view()), std::move(message)};
}

std::string errorDescription(AllyError error) {
    const std::string_view message = rawValue(error);
    // The raw message is passed as both arguments to localized.
    return localized(message, message);
}

LocalizedText localizedStringResource(AllyError error) {
    const std::string message(rawValue(error));
    // Both text fields carry the raw message and the third is empty.
    return {message, message, ""};
}

} // namespace navorel
