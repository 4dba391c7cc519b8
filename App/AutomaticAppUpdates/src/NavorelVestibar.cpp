#include "AutomaticAppUpdates/NavorelVestibar.h"

#include "AppDetails/AppDetails.h"
#include "AppDetails/Bundle.h"
#include "AutomaticAppUpdates/ChangelogPresentationRouter.h"
#include "AutomaticAppUpdates/NavorelLegacyChangelogSource.h"
#include "AutomaticAppUpdates/VestibarDiagnosticError.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorReporter.h"
#include "Localization/Localization.h"
#include "Vestibar/ChangelogDocument.h"

namespace navorel {

namespace {

// The store keeps the key older versions used; the library's migration
// writes the value back after clearing the legacy keys.
constexpr const char* changelogStoreKey = "changelog";

std::optional<std::string> shippedChecksum(const VestibarConfiguration& configuration) {
    if (!configuration.changelog || !configuration.changelog->documentURL) return std::nullopt;
    auto document = ChangelogDocument::load(*configuration.changelog->documentURL, configuration.changelog->version,
                                            configuration.changelog->title);
    if (!document) return std::nullopt;
    return document->checksum;
}

} // namespace

NavorelVestibar& NavorelVestibar::shared() {
    static auto* instance = new NavorelVestibar(Environment{
        .defaults = dependency<UserDefaultsKey>(),
        .changelogDocument = LiveBundle::main().pathForResource("Changelog-Production.md"),
        .mainExecutor = dependency<MainExecutorKey>(),
    });
    return *instance;
}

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

NavorelVestibar::NavorelVestibar(Environment environment) : executor_(std::move(environment.mainExecutor)) {
    auto configuration = makeConfiguration(std::move(environment.changelogDocument));
    updateService_ = FeedUpdateService::create(configuration.app.buildVersion,
                                               [] { return std::chrono::system_clock::now(); }, nullptr, executor_);
    auto legacySource = std::make_shared<NavorelLegacyChangelogSource>(
        environment.defaults, std::string(NavorelLegacyChangelogSource::marker), shippedChecksum(configuration));
    auto store = std::make_shared<UserDefaultsChangelogStore>(environment.defaults, changelogStoreKey);
    controller_ = VestibarController::create(std::move(configuration), VestibarState::initial(), updateService_,
                                             std::move(store), std::move(legacySource),
                                             AccessDiagnostics{&NavorelVestibar::recordVestibarDiagnostic},
                                             VestibarTimeSource::live(), executor_);
}

void NavorelVestibar::recordLaunch(bool hidden) {
    if (hidden && startupContext_ != LaunchContext::userInitiated) startupContext_ = LaunchContext::backgroundAutomation;
    else startupContext_ = LaunchContext::userInitiated;
}

void NavorelVestibar::bootstrap(std::function<void()> completion) {
    if (didBootstrap_) {
        if (completion) completion();
        return;
    }
    didBootstrap_ = true;
    eventTask_ = controller_->events().listen(executor_, [](const VestibarEvent& event) {
        if (event.is<VestibarEvent::ChangelogBecameAvailable>()) ChangelogPresentationRouter::shared().markPresentationPending();
        return true;
    });
    controller_->start(startupContext_.value_or(LaunchContext::userInitiated), std::move(completion));
}

void NavorelVestibar::markLaunchPresentationReady() {
    controller_->markLaunchPresentationReady();
    ChangelogPresentationRouter::shared().markPresentationReady();
}

void NavorelVestibar::presentChangelog() {
    if (changelogPresenter_) changelogPresenter_();
}

void NavorelVestibar::recordVestibarDiagnostic(const AccessDiagnosticEvent& event) {
    ErrorReporter().handle(VestibarDiagnosticError{event}, nlohmann::json::object());
}

} // namespace navorel
