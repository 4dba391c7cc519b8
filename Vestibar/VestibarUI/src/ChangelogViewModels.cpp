/*
 * Turns an application name, a version and the acknowledgement flags into the texts and switches
 * of the changelog window. Every string comes from VestibarUITexts or the localized lookup.
 */
#include "VestibarUI/ChangelogViewModels.h"

#include "Localization/Localization.h"
#include "VestibarUI/VestibarUITexts.h"

namespace navorel {

std::string ChangelogFullReleaseNotesLabel::text() const {
    // The host's key is passed both as the lookup key and as the second argument.
    if (kind == Kind::consumer) return localized(key, key);
    return VestibarUITexts::changelogViewFullReleaseNotes();
}

ChangelogWindowHeaderModel changelogWindowHeader(const std::string& appName, const std::string& appVersion) {
    return {VestibarUITexts::changelogWhatsNew(appName), VestibarUITexts::changelogVersion(appVersion)};
}

ChangelogAppIconModel changelogAppIcon(const std::string& appName, bool hasIcon) {
    return {hasIcon, VestibarUITexts::changelogAppIcon(appName)};
}

ChangelogWindowFooterModel changelogWindowFooter(const std::optional<std::string>& fullReleaseNotesURL,
                                                 bool isAcknowledging, bool acknowledgementFailed) {
    ChangelogWindowFooterModel model;
    if (fullReleaseNotesURL) {
        model.linkTitle = VestibarUITexts::changelogMoreReleaseNotes();
        // The link title and URL are set together, so a footer either has both or neither.
        model.linkURL = fullReleaseNotesURL;
    }
    if (acknowledgementFailed) model.failureText = VestibarUITexts::changelogMarkReadFailure();
    model.buttonShowsProgress = isAcknowledging;
    // While acknowledging, the title is empty so that only the spinner shows. The accessibility
    // label still says "Mark as read" so the button keeps a name.
    model.buttonTitle = isAcknowledging ? std::string() : VestibarUITexts::changelogMarkAsRead();
    model.buttonEnabled = !isAcknowledging;
    model.buttonAccessibilityLabel = VestibarUITexts::changelogMarkAsRead();
    return model;
}

} // namespace navorel
