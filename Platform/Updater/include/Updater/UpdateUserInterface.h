#pragma once

#include "Updater/FeedItem.h"

#include <functional>
#include <string>

namespace navorel {

// What the person chose in the update window. Closing the window counts as
// `remindLater`.
enum class UpdateChoice { install, learnMore, remindLater };

// The updater's own presentation: the update window and its short messages.
// Called on the main executor; answers arrive there too, once each.
class UpdateUserInterface {
public:
    virtual ~UpdateUserInterface() = default;
    // Offers `item`: "Install Update", or "Learn More" for an
    // information-only item, and "Remind Me Later" unless it is critical.
    // Beside it the installed version as people know it. A link clicked in
    // the release notes goes to `openLink`, which opens what the window's
    // buttons would open and nothing else.
    virtual void showUpdate(const FeedItem& item, const std::string& installedDisplayVersion,
                            std::function<void(UpdateChoice)> onChoice,
                            std::function<void(const std::string& url)> openLink) = 0;
    // "You're up to date" or a failed check; `onDismiss` once it is closed.
    virtual void showMessage(const std::string& title, const std::string& text, std::function<void()> onDismiss) = 0;
    virtual bool isShowing() const = 0;
    virtual void bringToFront() = 0;
};

} // namespace navorel
