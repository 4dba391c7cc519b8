#include "Updater/StandardUpdaterController.h"

#include "Concurrency/WorkerPool.h"
#include "Localization/Localization.h"
#include "Logging/SystemLog.h"

namespace navorel {

namespace {

// An information-only release has nothing to install: its page tells more.
// Otherwise the release page comes first, and the download link only when
// there is no page; either way the person's browser handles it.
std::optional<std::string> linkToOpen(const FeedItem& item) {
    if (item.infoURL) return item.infoURL;
    if (item.isInformationOnlyUpdate) return std::nullopt;
    return item.fileURL;
}

} // namespace

Updater::Updater(Passkey, UpdaterSettings settings, std::weak_ptr<UpdaterDelegate> delegate,
                 std::weak_ptr<StandardUserDriverDelegate> userDriverDelegate)
    : settings_(std::move(settings)), delegate_(std::move(delegate)), userDriverDelegate_(std::move(userDriverDelegate)) {}

void Updater::checkForUpdates() {
    if (settings_.userInterface && settings_.userInterface->isShowing()) {
        settings_.userInterface->bringToFront();
        return;
    }
    if (deferredItem_) {
        const auto item = std::move(*deferredItem_);
        deferredItem_.reset();
        if (auto userDriver = userDriverDelegate_.lock()) {
            userDriver->standardUserDriverWillHandleShowingUpdate(true, item, UserDriverState{.userInitiated = true});
        }
        return showUpdate(item, true);
    }
    begin(UpdateCheck::updates);
}

void Updater::checkForUpdatesInBackground() { begin(UpdateCheck::updatesInBackground); }

void Updater::checkForUpdateInformation() { begin(UpdateCheck::updateInformation); }

void Updater::begin(UpdateCheck check) {
    if (isCycleRunning_) return;
    isCycleRunning_ = true;
    deferredItem_.reset();
    auto download = [weak = weak_from_this(), fetcher = settings_.fetcher, url = settings_.feedURL,
                     executor = settings_.mainExecutor, check] {
        auto result = fetcher->fetch(url);
        executor->post([weak, check, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->finishDownload(check, std::move(result));
        });
    };
    if (settings_.runInBackground) settings_.runInBackground(std::move(download));
    else WorkerPool::shared().submit(std::move(download));
}

void Updater::finishDownload(UpdateCheck check, std::expected<std::string, UpdaterError> download) {
    auto feed = download ? parseFeed(*download, FeedContext{settings_.installedVersion, settings_.systemVersion})
                         : std::expected<Feed, UpdaterError>(std::unexpect, download.error());
    if (!feed) {
        // Scheduled checks fail silently for the person: the log says why.
        SystemLog("Updater").error("The update check failed: " + feed.error().logText());
        if (check == UpdateCheck::updates) {
            showMessage(localized("updater.error.title", "Update Error!"), feed.error().message());
        }
        return endCycle(check, feed.error());
    }
    auto delegate = delegate_.lock();
    if (!delegate) return endCycle(check, std::nullopt);
    delegate->didFinishLoading(*this, *feed);
    auto best = delegate->bestValidUpdate(*feed, *this);
    if (!best || best->isEmpty()) {
        const UpdaterError none{UpdaterError::Kind::noUpdateFound, {}};
        delegate->didNotFindUpdate(*this, none);
        if (check == UpdateCheck::updates) {
            showMessage(localized("updater.upToDate.title", "You're up to date!"), none.message());
        }
        return endCycle(check, std::nullopt);
    }
    delegate->didFindValidUpdate(*this, *best);
    offer(check, *best);
    endCycle(check, std::nullopt);
}

void Updater::offer(UpdateCheck check, const FeedItem& item) {
    // What an information check found is kept: the interactive check the
    // application asks for next shows it without downloading the feed again.
    if (check == UpdateCheck::updateInformation) {
        deferredItem_ = item;
        return;
    }
    auto userDriver = userDriverDelegate_.lock();
    if (!userDriver) return;
    if (check == UpdateCheck::updates) {
        userDriver->standardUserDriverWillHandleShowingUpdate(true, item, UserDriverState{.userInitiated = true});
        return showUpdate(item, true);
    }
    // A scheduled find is left to the application unless the delegate
    // wants the window now; the application comes back with an
    // interactive check when the person asks for the update.
    const bool showsItself = !userDriver->supportsGentleScheduledUpdateReminders() ||
                             userDriver->standardUserDriverShouldHandleShowingScheduledUpdate(item, false);
    userDriver->standardUserDriverWillHandleShowingUpdate(showsItself, item, UserDriverState{.userInitiated = false});
    if (showsItself) showUpdate(item, false);
    else deferredItem_ = item;
}

// The person who asked for the update looks at it as soon as the window
// shows (a clicked notice of it has done its job); a window that a scheduled
// check put up has the person's attention only once they answer it.
void Updater::showUpdate(const FeedItem& item, bool userInitiated) {
    if (!settings_.userInterface) return finishSession();
    const bool attentionOnAnswer = !userInitiated;
    const auto& installed =
        settings_.installedDisplayVersion.empty() ? settings_.installedVersion : settings_.installedDisplayVersion;
    settings_.userInterface->showUpdate(
        item, installed,
        [weak = weak_from_this(), item, attentionOnAnswer](UpdateChoice choice) {
            auto self = weak.lock();
            if (!self) return;
            if (attentionOnAnswer) self->receiveUserAttention(item);
            if (choice != UpdateChoice::remindLater) {
                if (auto link = linkToOpen(item)) self->openReleaseLink(*link);
            }
            self->finishSession();
        },
        [weak = weak_from_this()](const std::string& url) {
            if (auto self = weak.lock()) self->openReleaseLink(url);
        });
    if (userInitiated) receiveUserAttention(item);
}

void Updater::receiveUserAttention(const FeedItem& item) {
    if (auto userDriver = userDriverDelegate_.lock()) userDriver->standardUserDriverDidReceiveUserAttention(item);
}

// The feed names the link; only a web page goes to the person's browser, as
// the desktop would hand any other scheme to whatever program claims it.
void Updater::openReleaseLink(const std::string& link) {
    if (!isAllowedUpdaterAddress(link)) {
        const std::string line = "Refused to open the release link " + link + ": only https links are opened";
        if (settings_.logRefusal) settings_.logRefusal(line);
        else SystemLog("Updater").error(line);
        return;
    }
    if (settings_.openLink) settings_.openLink(link);
}

void Updater::showMessage(const std::string& title, const std::string& text) {
    if (!settings_.userInterface) return finishSession();
    settings_.userInterface->showMessage(title, text, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->finishSession();
    });
}

void Updater::endCycle(UpdateCheck check, std::optional<UpdaterError> error) {
    // Cleared first: the delegate may start the next check from this callback.
    isCycleRunning_ = false;
    if (auto delegate = delegate_.lock()) delegate->didFinishUpdateCycle(*this, check, error);
}

void Updater::finishSession() {
    if (auto userDriver = userDriverDelegate_.lock()) userDriver->standardUserDriverWillFinishUpdateSession();
}

StandardUpdaterController::StandardUpdaterController(UpdaterSettings settings, std::weak_ptr<UpdaterDelegate> updaterDelegate,
                                                     std::weak_ptr<StandardUserDriverDelegate> userDriverDelegate)
    : updater_(std::make_shared<Updater>(Updater::Passkey{}, std::move(settings), std::move(updaterDelegate),
                                         std::move(userDriverDelegate))) {}

void StandardUpdaterController::startUpdater() {}

} // namespace navorel
