#pragma once

#include "Concurrency/Executor.h"
#include "Updater/FeedFetcher.h"
#include "Updater/FeedParser.h"
#include "Updater/UpdateUserInterface.h"
#include "Updater/UpdaterDelegates.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace navorel {

// What the updater works with. Automatic checks are not among its settings:
// the application schedules its checks itself.
struct UpdaterSettings {
    std::string feedURL;
    std::string installedVersion; // in the scheme of the feed's versions
    // The installed version as people know it ("1.4.0"), shown in the
    // update window; the build version when empty.
    std::string installedDisplayVersion;
    std::string systemVersion;
    std::shared_ptr<FeedFetching> fetcher;
    std::shared_ptr<UpdateUserInterface> userInterface;
    // Opens a release page or download link in the person's browser.
    // Installing an update means exactly this: nothing downloaded is run.
    std::function<void(const std::string& url)> openLink;
    // Where the updater tells of a link it refused to open; the system log
    // when empty.
    std::function<void(const std::string& line)> logRefusal;
    // Where every callback runs.
    std::shared_ptr<Executor> mainExecutor;
    // Where the feed is downloaded; the shared worker pool when empty.
    std::function<void(std::function<void()>)> runInBackground;
};

// Runs checks of the update feed. Used on the main executor; the download
// runs in the background and everything after it back on the main executor.
class Updater : public std::enable_shared_from_this<Updater> {
    struct Passkey {};

public:
    Updater(Passkey, UpdaterSettings settings, std::weak_ptr<UpdaterDelegate> delegate,
            std::weak_ptr<StandardUserDriverDelegate> userDriverDelegate);

    // Interactive: with the update window already open it only comes to the
    // front; an update left to the application or just reported by an
    // information check shows without a new check.
    void checkForUpdates();
    void checkForUpdatesInBackground();
    void checkForUpdateInformation();

    const UpdaterSettings& settings() const { return settings_; }

private:
    friend class StandardUpdaterController;

    // A check asked for while another runs is dropped: the callers keep
    // their own checks apart.
    void begin(UpdateCheck check);
    void finishDownload(UpdateCheck check, std::expected<std::string, UpdaterError> download);
    void offer(UpdateCheck check, const FeedItem& item);
    void showUpdate(const FeedItem& item, bool userInitiated);
    void receiveUserAttention(const FeedItem& item);
    void openReleaseLink(const std::string& link);
    void showMessage(const std::string& title, const std::string& text);
    void endCycle(UpdateCheck check, std::optional<UpdaterError> error);
    void finishSession();

    UpdaterSettings settings_;
    std::weak_ptr<UpdaterDelegate> delegate_;
    std::weak_ptr<StandardUserDriverDelegate> userDriverDelegate_;
    bool isCycleRunning_ = false;
    // A find the person has not seen yet (one a scheduled check left to the
    // application to announce, or one an information check reported), until
    // the person asks for it or another check begins.
    std::optional<FeedItem> deferredItem_;
};

// Owns the updater and starts it on request.
class StandardUpdaterController {
public:
    // The updater is not started here.
    StandardUpdaterController(UpdaterSettings settings, std::weak_ptr<UpdaterDelegate> updaterDelegate,
                              std::weak_ptr<StandardUserDriverDelegate> userDriverDelegate);

    // The application schedules its checks itself, so a started updater
    // has nothing to set up: it runs a check when asked.
    void startUpdater();
    Updater& updater() { return *updater_; }

private:
    std::shared_ptr<Updater> updater_;
};

} // namespace navorel
