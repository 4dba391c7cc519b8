#pragma once

#include <optional>
#include <string>

namespace navorel {

// The label of the full-release-notes button: a key of the host's own
// translations, or the library's "View Full Release Notes".
struct ChangelogFullReleaseNotesLabel {
    enum class Kind { consumer, vestibarDefault };
    Kind kind = Kind::vestibarDefault;
    std::string key; // for `consumer`

    static ChangelogFullReleaseNotesLabel consumer(std::string key) { return {Kind::consumer, std::move(key)}; }
    static ChangelogFullReleaseNotesLabel vestibarDefault() { return {}; }

    std::string text() const;
};

struct ChangelogWindowHeaderModel {
    std::string title;    // "What's New in <app>"
    std::string subtitle; // "Version <version>"
};

struct ChangelogAppIconModel {
    bool showsIcon = false;
    std::string accessibilityLabel; // "<app> icon"
};

struct ChangelogWindowFooterModel {
    std::optional<std::string> linkTitle; // with `linkURL`
    std::optional<std::string> linkURL;
    std::optional<std::string> failureText;
    std::string buttonTitle; // empty while the spinner shows
    bool buttonShowsProgress = false;
    bool buttonEnabled = true;
    std::string buttonAccessibilityLabel;
};

ChangelogWindowHeaderModel changelogWindowHeader(const std::string& appName, const std::string& appVersion);
ChangelogAppIconModel changelogAppIcon(const std::string& appName, bool hasIcon);
ChangelogWindowFooterModel changelogWindowFooter(const std::optional<std::string>& fullReleaseNotesURL,
                                                 bool isAcknowledging, bool acknowledgementFailed);

} // namespace navorel
