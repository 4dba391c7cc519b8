/*
 * Builds and runs the application's single composition of the update library. The constructor
 * wires together the feed update service, a changelog store with its legacy source, the controller
 * and the changelog window, and bootstrap starts the controller only once. Two listeners run on
 * the main executor. The controller's event stream marks a changelog pending on
 * ChangelogPresentationRouter, and UpdateEventLoop passes update events one at a time to the
 * presentation callback and then to the notice adapter. The changelog appears only after
 * markLaunchPresentationReady also reaches that router.
 */
#include "AutomaticAppUpdates/NavorelVestibar.h"

#include "AppDetails/AppDetails.h"
#include "AppDetails/Bundle.h"
#include "AutomaticAppUpdates/ChangelogPresentationRouter.h"
#include "AutomaticAppUpdates/NavorelLegacyChangelogSource.h"
#include "AutomaticAppUpdates/UpdateNotificationContent.h"
#include "AutomaticAppUpdates/UpdatePresentationRouter.h"
#include "AutomaticAppUpdates/VestibarDiagnosticError.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "DesktopUI/ApplicationPresence.h"
#include "DesktopUI/DockIcon.h"
#include "ErrorTracking/ErrorReporter.h"
#include "Localization/Localization.h"
#include "Vestibar/ChangelogDocument.h"
#include "VestibarUI/VestibarChangelogWindowController.h"

#include <QApplication>

namespace navorel {

namespace {

// The store keeps the key older versions used; the library's migration
// writes the value back after clearing the legacy keys.
constexpr const char* changelogStoreKey = "changelog";
constexpr const char* notificationStoreKey = "updates";

// The document is loaded and hashed only when this is called. Having no changelog configured, no
// document path, or a document that fails to load each yields none.
std::optional<std::string> shippedChecksum(const VestibarConfiguration& configuration) {
    if (!configuration.changelog || !configuration.changelog->documentURL) return std::nullopt;
    auto document = ChangelogDocument::load(*configuration.changelog->documentURL, configuration.changelog->version,
                                            configuration.changelog->title);
    if (!document) return std::nullopt;
    return document->checksum;
}

} // namespace

// Allocated on first call and never deleted. The update presentation reaches
// UpdatePresentationRouter's shared instance only when an event arrives, not while this
// composition is being built.
NavorelVestibar& NavorelVestibar::shared() {
    static auto* instance = new NavorelVestibar(Environment{
        .defaults = dependency<UserDefaultsKey>(),
        .changelogDocument = LiveBundle::main().pathForResource("Changelog-Production.md"),
        .mainExecutor = dependency<MainExecutorKey>(),
        .notificationCenter = dependency<UserNotificationCenterClientKey>(),
        .updatePresentation = [](const UpdateServiceEvent& event) { UpdatePresentationRouter::shared().handle(event); },
    });
    return *instance;
}

// Static, so the configuration can be built without an instance. The changelog is not shown on a
// restored launch, and its version follows the application version.
VestibarConfiguration NavorelVestibar::makeConfiguration(std::optional<std::filesystem::path> changelogDocument) {
    return VestibarConfiguration{
        .app = AppIdentity{AppDetails::name(), AppDetails::idString(), AppDetails::version(), AppDetails::build()},
        .distribution = DistributionTrack::production,
        .presentation = ApplicationPresentationStyle::mostlyHeadless,
        .changelog = ChangelogConfiguration{
            .documentURL = std::move(changelogDocument),
            .version = AppDetails::version(),
            .title = localized("update.changelog.title", "What's New"),
            .fullReleaseNotesURL = "https://fernquill.com/navorel/changes",
            .presentsOnRestoredLaunch = false,
        },
    };
}

NavorelVestibar::NavorelVestibar(Environment environment)
    : executor_(std::move(environment.mainExecutor)), defaults_(environment.defaults),
      notificationCenter_(std::move(environment.notificationCenter)),
      updatePresentation_(std::move(environment.updatePresentation)) {
    auto configuration = makeConfiguration(std::move(environment.changelogDocument));
    updateService_ = FeedUpdateService::create(configuration.app.buildVersion,
                                               [] { return std::chrono::system_clock::now(); }, nullptr, executor_);
    auto legacySource = std::make_shared<NavorelLegacyChangelogSource>(
        environment.defaults, std::string(NavorelLegacyChangelogSource::marker),
        [configuration] { return shippedChecksum(configuration); });
    auto store = std::make_shared<UserDefaultsChangelogStore>(environment.defaults, changelogStoreKey);
    controller_ = VestibarController::create(std::move(configuration), VestibarState::initial(), updateService_,
                                             std::move(store), std::move(legacySource),
                                             AccessDiagnostics{&NavorelVestibar::recordVestibarDiagnostic},
                                             VestibarTimeSource::live(), executor_);
    // No icon of its own: the window shows the application's, which is set
    // once the application serves actions. Reading it here would load the
    // icon engine before a waiting front end gets its first answer.
    changelogWindowController_ = std::make_unique<VestibarChangelogWindowController>(
        controller_, QIcon(), &NavorelVestibar::activateForChangelogWindow, [] {});
}

NavorelVestibar::~NavorelVestibar() = default;

// Example: a visible launch followed by a hidden one gives userInitiated both times. A hidden
// launch first gives backgroundAutomation, and a later visible launch changes it to userInitiated
// for good.
void NavorelVestibar::recordLaunch(bool hidden) {
    if (hidden && startupContext_ != LaunchContext::userInitiated) startupContext_ = LaunchContext::backgroundAutomation;
    else startupContext_ = LaunchContext::userInitiated;
}

// Three states guard the start. When finished, the completion runs at once. When running, the
// completion is only queued. When notStarted, the completion is queued and the controller is
// started.
void NavorelVestibar::bootstrap(bool launchedHidden, std::function<void()> completion) {
    recordLaunch(launchedHidden);
    if (startup_ == Startup::finished) {
        if (completion) completion();
        return;
    }
    if (completion) startupWaiters_.push_back(std::move(completion));
    if (startup_ == Startup::running) return;
    startup_ = Startup::running;
    // The event loops start before controller_->start, so events raised during start-up already
    // have listeners.
    startEventLoopsIfNeeded();
    // recordLaunch has just set startupContext_, so the fallback here only guards an empty value.
    const auto context = startupContext_.value_or(launchedHidden ? LaunchContext::backgroundAutomation
                                                                 : LaunchContext::userInitiated);
    // Waiters are moved out and startup_ is set to finished before they run. A waiter that calls
    // bootstrap again therefore runs its completion directly and never touches the list being
    // iterated.
    controller_->start(context, [this] {
        startup_ = Startup::finished;
        auto waiters = std::move(startupWaiters_);
        for (auto& waiter : waiters) waiter();
    });
}

// Takes one update event at a time and asks for the next only when the
// presentation and the adapter are done with it: a modal alert or a slow
// notice holds the events behind it, so notices follow the events' order.
struct NavorelVestibar::UpdateEventLoop : std::enable_shared_from_this<UpdateEventLoop> {
    UpdateEventLoop(NavorelVestibar& owner, EventStream<UpdateServiceEvent> stream)
        : owner(owner), stream(std::move(stream)) {}

    // Asks for exactly one event. The callback holds only a weak reference, so an event that
    // arrives after the loop is released is dropped. An empty event ends the loop without asking
    // for another.
    void step() {
        stream.next(owner.executor_, [weak = weak_from_this()](std::optional<UpdateServiceEvent> event) {
            auto self = weak.lock();
            if (!self || !event) return;
            self->handle(*event);
        });
    }

    // Without an adapter, the next event is requested immediately. With one, only the adapter's
    // completion requests it, whatever the result.
    void handle(const UpdateServiceEvent& event) {
        if (owner.updatePresentation_) owner.updatePresentation_(event);
        if (!owner.notificationAdapter_) return step();
        // A notice that failed loses only this event.
        owner.notificationAdapter_->handle(event, [weak = weak_from_this()](auto) {
            if (auto self = weak.lock()) self->step();
        });
    }

    // Plain reference: the loop is held by this owner's updateEventTask_.
    NavorelVestibar& owner;
    EventStream<UpdateServiceEvent> stream;
};

void NavorelVestibar::startEventLoopsIfNeeded() {
    // If either task exists the loops are already running, so a repeated call starts nothing.
    if (eventTask_ || updateEventTask_) return;
    eventTask_ = controller_->events().listen(executor_, [](const VestibarEvent& event) {
        if (event.is<VestibarEvent::ChangelogBecameAvailable>()) ChangelogPresentationRouter::shared().markPresentationPending();
        return true;
    });
    updateEventTask_ = std::make_shared<UpdateEventLoop>(*this, updateService_->events());
    updateEventTask_->step();
}

void NavorelVestibar::prepareNotificationAdapterIfNeeded() {
    // With no notification center, no adapter is built, and the update loop then moves on after
    // the presentation alone.
    if (notificationAdapter_ || !notificationCenter_) return;
    notificationAdapter_ = UpdateNotificationAdapter::make({
        .appIdentifier = controller_->configuration().app.bundleIdentifier,
        .deliveryPolicy = UpdateNotificationDeliveryPolicy::oncePerCalendarDay,
        .calendar = VestibarCalendar::autoupdatingCurrent(),
        .now = [] { return std::chrono::system_clock::now(); },
        .store = std::make_shared<UserDefaultsNotificationStore>(defaults_, notificationStoreKey),
        .notificationCenter = notificationCenter_,
        .content = makeUpdateNotificationContent,
    });
}

// The controller is told first, then the router, which presents at once if a changelog is already
// pending.
void NavorelVestibar::markLaunchPresentationReady() {
    controller_->markLaunchPresentationReady();
    ChangelogPresentationRouter::shared().markPresentationReady();
}

void NavorelVestibar::presentChangelog() { changelogWindowController_->show(); }

// Static, so it can be handed to the window controller as a plain function pointer.
void NavorelVestibar::activateForChangelogWindow() {
    DockIcon::show();
    dependency<ApplicationPresenceKey>()->activate();
}

// Each diagnostic is wrapped as a VestibarDiagnosticError and reported with an empty JSON object
// as extra context.
void NavorelVestibar::recordVestibarDiagnostic(const AccessDiagnosticEvent& event) {
    ErrorReporter().handle(VestibarDiagnosticError{event}, nlohmann::json::object());
}

} // namespace navorel
