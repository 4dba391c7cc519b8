/*
 * Implements the workspace over a State that every call shares: the installed-entries cache, the
 * known-process table and the starts it recorded. Looks for running applications choose the
 * entries, reading them again when none matches, and hand all three to lookForRunning.
 * openApplication brings forward an application that already runs, or starts it and records the
 * start so that later looks can tie its processes to it.
 */
#include "Workspace/LiveWorkspace.h"

#include "InstalledEntries.h"
#include "KnownProcesses.h"
#include "LiveRunningApplication.h"
#include "ProgramOpening.h"
#include "RunningLook.h"
#include "WantedPrograms.h"
#include "Workspace/DesktopTies.h"
#include "Workspace/ProcessStat.h"
#include "X11Windows.h"

#include <algorithm>
#include <cstdlib>

namespace navorel {

struct LiveWorkspace::State {
    InstalledEntriesCache entries;
    KnownProcesses processes;
    SharedStarts started;

    // The entries for a look for the applications `matches` accepts. They
    // are read again when none of them is asked for: a program installed
    // since they were last read, and started moments ago, would otherwise
    // pass for one that does not run.
    std::shared_ptr<const InstalledEntries> entriesFor(const BundleIdentifierMatch& matches) {
        auto known = entries.entries(false);
        // Worked: when `matches` accepts only an identifier installed after the last read,
        // WantedPrograms comes out empty and the entries are read once more. Even if it is still
        // empty, the fresh set is returned.
        if (WantedPrograms(*known, matches).empty()) known = entries.entries(true);
        return known;
    }
};

LiveWorkspace::LiveWorkspace() : state_(std::make_unique<State>()) {}
LiveWorkspace::~LiveWorkspace() = default;

std::vector<InstalledApplication> LiveWorkspace::installedApplications() {
    std::vector<InstalledApplication> installed;
    // The entries are read again on each call, so the list takes in programs installed since the
    // last look.
    for (const auto& application : state_->entries.entries(true)->applications()) installed.push_back(application.installed);
    return installed;
}

std::vector<std::shared_ptr<RunningApplication>> LiveWorkspace::runningApplications() {
    // This match accepts every identifier, so every application found is returned.
    return runningApplicationsMatching([](std::string_view) { return true; });
}

std::vector<std::shared_ptr<RunningApplication>>
LiveWorkspace::runningApplicationsMatching(const BundleIdentifierMatch& matches) {
    return lookForRunning(*state_->entriesFor(matches), matches, LookScope::everyProcess, state_->processes, state_->started);
}

std::vector<std::shared_ptr<RunningApplication>>
LiveWorkspace::runningApplicationsShowingWindows(const BundleIdentifierMatch& matches) {
    return lookForRunning(*state_->entriesFor(matches), matches, LookScope::processesShowingWindows, state_->processes,
                          state_->started);
}

std::shared_ptr<RunningApplication> LiveWorkspace::frontmostApplication() {
    const auto pid = x11::activeWindowProcess();
    // Without an active window whose process is known, there is no frontmost application.
    if (!pid) return nullptr;
    return applicationOfProcess(*pid, *state_->entries.entries(false), state_->processes, state_->started);
}

std::optional<std::filesystem::path> LiveWorkspace::urlForApplication(std::string_view bundleIdentifier) {
    const std::string wanted = lowercasedASCII(bundleIdentifier);
    for (const auto& application : state_->entries.entries(true)->applications()) {
        // Identifiers are compared ignoring ASCII case, and the first entry in order wins when
        // several match.
        if (lowercasedASCII(application.installed.bundleIdentifier) == wanted) return application.installed.location;
    }
    return std::nullopt;
}

std::optional<EntryWithoutCommand> LiveWorkspace::entryMissingItsCommand(std::string_view bundleIdentifier) {
    return state_->entries.entries(true)->withoutCommand(bundleIdentifier);
}

bool LiveWorkspace::canShowWindows() {
    const auto named = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset.
        return value && *value;
    };
    return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
LiveWorkspace::openApplication(const std::filesystem::path& location) {
    const auto entry = DesktopEntry::load(location);
    if (!entry) return std::unexpected(WorkspaceError{location.string() + " is not a desktop entry"});
    const auto known = state_->entries.entries(false);
    // The location is looked up among the installed entries by exact path. A file outside them is
    // read on its own against the search path, and a reading that is not an InstalledEntry leaves
    // application empty.
    const auto match = std::ranges::find_if(known->applications(),
                                            [&](const InstalledEntry& application) { return application.installed.location == location; });
    std::optional<InstalledEntry> application;
    if (match != known->applications().end()) {
        application = *match;
    } else if (auto reading = readEntry(location.filename().string(), location, *entry, searchPath());
               std::holds_alternative<InstalledEntry>(reading)) {
        application = std::get<InstalledEntry>(std::move(reading));
    }
    if (!application) return std::unexpected(WorkspaceError{location.string() + " names no program that can be run"});

    // An application that already runs is brought forward, not started twice
    // (a second start of a browser would open another window).
    const std::string& identifier = application->installed.bundleIdentifier;
    for (auto& running : runningApplicationsMatching([&](std::string_view found) { return found == identifier; })) {
        // Only a regular application of that identifier is brought forward; a match with another
        // policy does not stop a new start.
        if (running->activationPolicy() == ActivationPolicy::regular) {
            running->activate();
            return running;
        }
    }

    const auto launched = startProgramOf(location, *entry, *application);
    if (!launched) return std::unexpected(launched.error());
    // A launcher that hands over at once may have ended already: what it
    // started is known by its session all the same.
    const auto info = readProcessStat(launched->pid);
    // When the stat read fails, the start time is 0, and the start is still recorded with its
    // session.
    const unsigned long long startTime = info ? info->startTime : 0;
    {
        // The starts have a mutex of their own, held only while one is added.
        std::lock_guard lock(state_->started.mutex);
        state_->started.starts.add({launched->pid, startTime, launched->session, identifier, application->installed.name});
    }
    return std::make_shared<LiveRunningApplication>(launched->pid, startTime, identifier, application->installed.name,
                                                    ActivationPolicy::regular, !application->startupWMClass.empty());
}

bool LiveWorkspace::openURL(std::string_view url) { return openWithDesktopHandler(url); }

} // namespace navorel
