#include "AllyKit/AllyError.h"

#include "Localization/Localization.h"

#include <array>
#include <utility>

namespace navorel {

namespace {
constexpr std::array<std::pair<AllyError, std::string_view>, 10> messages{{
    {AllyError::appCouldNotBeActivated, "The app couldn't be activated or launched"},
    {AllyError::appHasNoMenuBar, "The app doesn't have a menu bar"},
    {AllyError::windowNotFound, "The requested window couldn't be found"},
    {AllyError::windowsNotFound, "The app doesn't have any open windows"},
    {AllyError::menuItemNotFound, "The requested menu item couldn't be found"},
    {AllyError::menuItemInactive, "The requested menu item is not active or enabled"},
    {AllyError::buttonNotFound, "The requested button couldn't be found"},
    {AllyError::buttonInactive, "The requested button is not active or enabled"},
    {AllyError::elementNotFound, "The requested UI element couldn't be found"},
    {AllyError::cantFullscreenFloatingWindows, "Floating windows don't support fullscreen"},
}};
} // namespace

std::string_view rawValue(AllyError error) {
    for (const auto& [value, message] : messages) {
        if (value == error) return message;
    }
    return {};
}

std::optional<AllyError> allyError(std::string_view raw) {
    for (const auto& [value, message] : messages) {
        if (message == raw) return value;
    }
    return std::nullopt;
}

std::string errorDescription(AllyError error) {
    const std::string_view message = rawValue(error);
    return localized(message, message);
}

LocalizedText localizedStringResource(AllyError error) {
    const std::string message(rawValue(error));
    return {message, message, ""};
}

} // namespace navorel
