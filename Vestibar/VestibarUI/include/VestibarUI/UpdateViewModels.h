#pragma once

#include "Vestibar/UpdateRelease.h"
#include "VestibarUI/VestibarUIConfiguration.h"

#include <QLocale>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <string>

namespace navorel {

// Where a view is shown: the locale and time zone its times are written in.
struct VestibarUIEnvironment {
    QLocale locale;
    QTimeZone timeZone = QTimeZone::systemTimeZone();
};

// A button of an update view: its title and what pressing it calls.
struct UpdateViewButton {
    std::string title;
    std::function<void()> action;
};

// The content of the update status box for one availability.
struct UpdateStatusBannerModel {
    enum class Layout {
        progress,    // a small spinner before the message
        label,       // a symbol before the message
        installable, // the message above a prominent button
    };
    Layout layout = Layout::label;
    std::string message;
    std::string symbolName;              // for `label`
    std::optional<UpdateViewButton> button; // for `installable`
};

// The "Software Updates" panel: a title, the status box and one button,
// except while a check runs.
struct UpdateCenterModel {
    std::string title;
    UpdateStatusBannerModel banner;
    std::optional<UpdateViewButton> button;
};

// The one menu item for the availability; a label item has no action and
// is not enabled.
struct MenuBarUpdateItem {
    std::string title;
    std::optional<std::string> symbolName;
    std::function<void()> action;
    bool isEnabled = false;
};

// The time of day of `date` in the environment's short form, without a date.
std::string lastCheckedTime(VestibarDate date, const VestibarUIEnvironment& environment);

UpdateStatusBannerModel updateStatusBannerModel(const UpdateAvailability& availability,
                                                const VestibarUIConfiguration& configuration,
                                                const VestibarUIEnvironment& environment);
UpdateCenterModel updateCenterModel(const UpdateAvailability& availability, const VestibarUIConfiguration& configuration,
                                    std::function<void()> checkForUpdates, const VestibarUIEnvironment& environment);
// None: the section adds nothing to the menu.
std::optional<MenuBarUpdateItem> menuBarUpdateItem(const UpdateAvailability& availability,
                                                   const VestibarUIConfiguration& configuration);

} // namespace navorel
