#pragma once

#include "Updater/UpdateUserInterface.h"

#include <optional>
#include <utility>
#include <vector>

namespace navorel {

// Records what the updater shows; the test answers in its place.
class FakeUpdateUserInterface final : public UpdateUserInterface {
public:
    std::vector<FeedItem> shownUpdates;
    std::vector<std::string> shownInstalledVersions; // beside each shown update
    std::vector<std::string> shownMessages; // titles
    int frontRequests = 0;

    void showUpdate(const FeedItem& item, const std::string& installedDisplayVersion,
                    std::function<void(UpdateChoice)> onChoice, std::function<void(const std::string&)> openLink) override {
        shownUpdates.push_back(item);
        shownInstalledVersions.push_back(installedDisplayVersion);
        pendingOpenLink_ = std::move(openLink);
        pendingChoice_ = std::move(onChoice);
    }
    void showMessage(const std::string& title, const std::string&, std::function<void()> onDismiss) override {
        shownMessages.push_back(title);
        pendingDismiss_ = std::move(onDismiss);
    }
    bool isShowing() const override { return static_cast<bool>(pendingChoice_) || static_cast<bool>(pendingDismiss_); }
    void bringToFront() override { ++frontRequests; }

    // Answers the open window as the person would; false when none is open.
    bool choose(UpdateChoice choice) {
        auto answer = std::exchange(pendingChoice_, nullptr);
        if (!answer) return false;
        answer(choice);
        return true;
    }
    // A click on a link in the open window's release notes.
    bool clickNotesLink(const std::string& url) {
        if (!pendingChoice_ || !pendingOpenLink_) return false;
        pendingOpenLink_(url);
        return true;
    }
    bool dismissMessage() {
        auto answer = std::exchange(pendingDismiss_, nullptr);
        if (!answer) return false;
        answer();
        return true;
    }

private:
    std::function<void(UpdateChoice)> pendingChoice_;
    std::function<void(const std::string&)> pendingOpenLink_;
    std::function<void()> pendingDismiss_;
};

} // namespace navorel
