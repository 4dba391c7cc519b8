/*
 * Turns an UpdateAvailability state into plain view models for the status banner, the update
 * center and a menu-bar item, with no widgets involved. Each builder branches on the availability
 * state and pairs a localized text with a symbol name, a layout or a button. Button actions come
 * from the host configuration's show-update action or from a callback the caller supplies.
 * lastCheckedTime formats the up-to-date timestamp in the environment's locale and time zone.
 */
#include "VestibarUI/UpdateViewModels.h"

#include "VestibarUI/VestibarUITexts.h"

#include <QDateTime>

#include <chrono>
#include <type_traits>
#include <variant>

namespace navorel {

namespace {

// A host without a show-update action gets a button that does nothing.
std::function<void()> showUpdateOf(const VestibarUIConfiguration& configuration) {
    // The action is captured by value when the model is built, so later configuration changes do
    // not reach models already built.
    return [showUpdate = configuration.actions.showUpdate] {
        if (showUpdate) showUpdate();
    };
}

} // namespace

std::string lastCheckedTime(VestibarDate date, const VestibarUIEnvironment& environment) {
    // The date is truncated to whole milliseconds, the unit QDateTime takes.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(milliseconds, environment.timeZone);
    // Only the time of day is shown: a moment 90 minutes after midnight in the given zone yields
    // 01:30, written in the locale's short time form.
    return environment.locale.toString(moment.time(), QLocale::ShortFormat).toStdString();
}

UpdateStatusBannerModel updateStatusBannerModel(const UpdateAvailability& availability,
                                                const VestibarUIConfiguration& configuration,
                                                const VestibarUIEnvironment& environment) {
    using Layout = UpdateStatusBannerModel::Layout;
    // The final else branch catches any availability alternative not named above and gives the
    // unknown message.
    return std::visit(
        [&](const auto& state) -> UpdateStatusBannerModel {
            using Case = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<Case, UpdateAvailability::Checking>) {
                return {Layout::progress, VestibarUITexts::bannerChecking(), {}, std::nullopt};
            } else if constexpr (std::is_same_v<Case, UpdateAvailability::UpToDate>) {
                return {Layout::label, VestibarUITexts::bannerUpToDate(lastCheckedTime(state.lastCheckedAt, environment)),
                        "checkmark.circle", std::nullopt};
            } else if constexpr (std::is_same_v<Case, UpdateAvailability::Installable>) {
                // Only the installable layout carries a button, which opens the host's update
                // presentation.
                return {Layout::installable, VestibarUITexts::bannerInstallable(state.release.displayVersion), {},
                        UpdateViewButton{VestibarUITexts::installUpdate(), showUpdateOf(configuration)}};
            } else if constexpr (std::is_same_v<Case, UpdateAvailability::Failed>) {
                return {Layout::label, VestibarUITexts::failure(state.failure), "exclamationmark.triangle", std::nullopt};
            } else if constexpr (std::is_same_v<Case, UpdateAvailability::Disabled>) {
                return {Layout::label, VestibarUITexts::bannerDisabled(), "arrow.down.circle", std::nullopt};
            } else {
                return {Layout::label, VestibarUITexts::bannerUnknown(), "questionmark.circle", std::nullopt};
            }
        },
        availability.value);
}

UpdateCenterModel updateCenterModel(const UpdateAvailability& availability, const VestibarUIConfiguration& configuration,
                                    std::function<void()> checkForUpdates, const VestibarUIEnvironment& environment) {
    UpdateCenterModel model{VestibarUITexts::centerTitle(), updateStatusBannerModel(availability, configuration, environment),
                            std::nullopt};
    // While a check runs the center offers no button, so a second check cannot be started from
    // here.
    if (availability.is<UpdateAvailability::Checking>()) return model;
    if (availability.is<UpdateAvailability::Installable>()) {
        model.button = UpdateViewButton{VestibarUITexts::centerShowUpdate(), showUpdateOf(configuration)};
    } else {
        // Up to date, failed, disabled and any other state offer a check; an empty callback makes
        // the button do nothing.
        model.button = UpdateViewButton{VestibarUITexts::centerCheckForUpdates(), [check = std::move(checkForUpdates)] {
                                            if (check) check();
                                        }};
    }
    return model;
}

std::optional<MenuBarUpdateItem> menuBarUpdateItem(const UpdateAvailability& availability,
                                                   const VestibarUIConfiguration& configuration) {
    if (const auto* installable = availability.as<UpdateAvailability::Installable>()) {
        return MenuBarUpdateItem{VestibarUITexts::menuInstallVersion(installable->release.displayVersion), std::nullopt,
                                 showUpdateOf(configuration), true};
    }
    if (availability.is<UpdateAvailability::Checking>()) {
        // Checking and failed items are disabled and carry no action.
        return MenuBarUpdateItem{VestibarUITexts::menuChecking(), "arrow.triangle.2.circlepath", {}, false};
    }
    if (availability.is<UpdateAvailability::Failed>()) {
        return MenuBarUpdateItem{VestibarUITexts::menuCheckFailed(), "exclamationmark.triangle", {}, false};
    }
    // Up to date, disabled and any other state yield no item.
    return std::nullopt;
}

} // namespace navorel
