/*
 * Supplies each user-facing string of the Vestibar UI as a localized lookup made of a key, an
 * English default and a note for translators. Functions that take a value fill the pattern's %@ by
 * passing that value as the only entry of the placeholder list. Keys are grouped by prefix:
 * changelog for the changelog window, updates.banner, updates.center and updates.menu for the
 * three update views, updates.action for shared buttons and updates.failure for check errors.
 * Changing a key, not just its default, separates it from existing translations.
 */
#include "VestibarUI/VestibarUITexts.h"

#include "Localization/Localization.h"

namespace navorel {

namespace VestibarUITexts {

// The app name goes in as given; translations may move the placeholder but must keep it.
std::string changelogWhatsNew(std::string_view appName) {
    return withPlaceholdersFilled(
        localized("changelog.header.whatsNew", "What's New in %@",
                  "Main heading in the changelog window. The placeholder is the app name and must remain "
                  "verbatim."),
        {std::string(appName)});
}

// Takes the display version string as is; no version formatting happens here.
std::string changelogVersion(std::string_view appVersion) {
    return withPlaceholdersFilled(
        localized("changelog.header.version", "Version %@",
                  "Subheading in the changelog window. The placeholder is the app display version and must "
                  "remain verbatim."),
        {std::string(appVersion)});
}

// An accessibility label read for the sidebar icon, not visible text.
std::string changelogAppIcon(std::string_view appName) {
    return withPlaceholdersFilled(
        localized("accessibility.changelog.appIcon", "%@ icon",
                  "VoiceOver label for the app icon in the changelog window sidebar. The placeholder is the "
                  "app name and must remain verbatim."),
        {std::string(appName)});
}

// The default ends in a single ellipsis character written as an escape, not three dots.
std::string changelogMoreReleaseNotes() {
    return localized("changelog.footer.moreReleaseNotes", "More release notes \u2026",
                     "Link in the changelog window footer. Opens the app-owned full release notes URL. Keep the "
                     "ellipsis and use a concise label.");
}

// Shown when the acknowledgement completion reports an error, so it points the user back to the
// same button.
std::string changelogMarkReadFailure() {
    return localized("changelog.footer.markReadFailure", "Couldn't mark this release as read. Try again.",
                     "Changelog window footer error shown when persisting the read acknowledgement fails. Keep the tone "
                     "concise and actionable.");
}

// Label of the button that starts the acknowledgement and, on success, closes the window.
std::string changelogMarkAsRead() {
    return localized("changelog.footer.action.markAsRead", "Mark as read",
                     "Prominent default button in the changelog window footer. Persists the current changelog checksum "
                     "and dismisses the window.");
}

// Used by the embeddable changelog view, where callers may replace the label.
std::string changelogViewFullReleaseNotes() {
    return localized("changelog.action.viewFullReleaseNotes", "View Full Release Notes",
                     "Default button label in the embeddable changelog view. Opens the app-owned full release notes "
                     "destination. Consumers may override this label through the released initializer. Use a concise "
                     "action label.");
}

// Same English default as menuChecking but a separate key, so banner and menu translations can
// differ.
std::string bannerChecking() {
    return localized("updates.banner.checking", "Checking for Updates",
                     "Update status banner message shown while checking for updates. Use title case in English.");
}

// Expects the already formatted time from lastCheckedTime, not a raw date.
std::string bannerUpToDate(std::string_view time) {
    return withPlaceholdersFilled(
        localized("updates.banner.upToDate", "Up to date as of %@.",
                  "Update status banner message shown when no newer eligible release exists. The "
                  "placeholder is the localized last-check time."),
        {std::string(time)});
}

// The version is the release's display string, shared with the menu item text.
std::string bannerInstallable(std::string_view displayVersion) {
    return withPlaceholdersFilled(
        localized("updates.banner.installable", "Version %@ is available.",
                  "Update status banner message for an installable update. The placeholder is the release "
                  "display version and must remain verbatim."),
        {std::string(displayVersion)});
}

// Used for the banner's install button, which opens the host's update presentation.
std::string installUpdate() {
    return localized("updates.action.installUpdate", "Install Update",
                     "Button shown for an installable update. Opens the app-owned update destination. Use a concise "
                     "action label.");
}

// Only unavailable gets the try-again message; every other failure value falls through to the
// invalid-feed message.
std::string failure(UpdateCheckFailure failure) {
    if (failure == UpdateCheckFailure::unavailable) {
        return localized("updates.failure.unavailable", "Updates could not be checked. Try again later.",
                         "Update status error shown when update checking fails for a temporary or unknown reason.");
    }
    return localized("updates.failure.invalidFeed", "The update feed is missing required release information.",
                     "Update status error shown when the update feed lacks required release metadata.");
}

// Separate from the unknown message: disabled comes from configuration, while unknown means no
// state is known yet.
std::string bannerDisabled() {
    return localized("updates.banner.disabled", "Updates are disabled.",
                     "Update status banner message shown when update checking is disabled by configuration.");
}

std::string bannerUnknown() {
    return localized("updates.banner.unknown", "Update status is not available yet.",
                     "Update status banner message shown before Vestibar knows the current update availability.");
}

// Heading of the update center, fixed for every availability state.
std::string centerTitle() {
    return localized("updates.center.title", "Software Updates",
                     "Title for VestibarUI's reusable software updates center. Use title case in English.");
}

// Offered in every center state except checking and installable.
std::string centerCheckForUpdates() {
    return localized("updates.center.action.checkForUpdates", "Check for Updates",
                     "Button in the update center. Starts an app-owned update check. Use a concise action label.");
}

std::string centerShowUpdate() {
    return localized("updates.center.action.showUpdate", "Show Update",
                     "Button in the update center. Opens the app-owned update presentation for an installable update.");
}

// Compact menu form of the installable message, with the same display version.
std::string menuInstallVersion(std::string_view displayVersion) {
    return withPlaceholdersFilled(
        localized("updates.menu.installVersion", "Install Version %@",
                  "Compact menu item for installing an available update. The placeholder is the release "
                  "display version and must remain verbatim."),
        {std::string(displayVersion)});
}

std::string menuChecking() {
    return localized("updates.menu.checking", "Checking for Updates",
                     "Compact menu item shown while checking for updates. Use title case in English.");
}

// Menu counterpart of the failure banner; it does not tell the failure kinds apart.
std::string menuCheckFailed() {
    return localized("updates.menu.checkFailed", "Update Check Failed",
                     "Compact menu item shown when update checking fails. Use title case in English.");
}

} // namespace VestibarUITexts

} // namespace navorel
