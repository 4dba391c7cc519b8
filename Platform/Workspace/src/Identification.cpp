// Which applications a process runs, as desktops find it.
//
// A process runs an entry's program when it runs that very file: the paths
// are compared with links followed (an entry's bare command found through
// PATH, a script relative to the entry's Path, a process's relative script
// to its working folder), never the file names, so programs of one name in
// different folders are never taken for each other, and an entry whose
// script is missing runs no process. A process that an interpreter (sh,
// bash, python) runs a script in is known by the script, never by the
// interpreter. Many programs start through a launcher or a wrapper that
// runs another file, so a process also runs an entry's program as desktops
// tie them (see DesktopTies.h): by its windows, by the mark the launcher
// that started it left in its environment, and by the workspace's own start
// of it. An entry that names the class of its windows (StartupWMClass) gets
// only windows of that class from its session and its launcher: an office
// suite shows windows of its own (a first start's profile window) before
// its document.
//
// The rules stand below in `rules`, in the order in which the applications
// they find are preferred.
#include "Identification.h"

#include "ArgumentFit.h"

#include <algorithm>
#include <utility>

namespace navorel {

namespace {

// The applications found so far, each once, the first found first.
struct Found {
    std::vector<Identity> identities;
    // Identifying the parent of a process, for `byTheLauncherThatStaysItsParent`.
    bool forChild = false;

    void add(Identity identity) {
        const auto same = [&](const Identity& known) { return known.bundleIdentifier == identity.bundleIdentifier; };
        if (std::ranges::none_of(identities, same)) identities.push_back(std::move(identity));
    }
};

// A rule adds the applications it ties the process to, and answers whether
// the process is settled: then no later rule is asked.
using Rule = bool (*)(const ProcessInfo&, IdentificationLook&, Found&);

std::vector<Identity> identifyWith(const ProcessInfo& process, IdentificationLook& look, bool forChild);

// A supported browser is known by its program alone.
bool asSupportedBrowser(const ProcessInfo& process, IdentificationLook&, Found& found) {
    const ChromiumBrowserKind* browser = browserRunBy(process);
    if (!browser) return false;
    found.add({std::string(browser->bundleIdentifier), std::string(browser->name)});
    return true;
}

// The entries of the very file it runs, by how well its arguments fit
// them; beside the best, only those whose fixed arguments it was all given
// ("mousepad" runs no "mousepad --preferences"). Among equals, entry order.
bool byTheFileItRuns(const ProcessInfo& process, IdentificationLook& look, Found& found) {
    const auto given = givenArguments(process);
    std::vector<std::pair<ArgumentFit, const InstalledEntry*>> byFile;
    for (const auto& entry : look.entries.applications()) {
        if (runsProgramOf(process, entry)) byFile.emplace_back(argumentFit(entry.arguments, given), &entry);
    }
    std::ranges::stable_sort(byFile, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [fit, entry] : byFile) {
        if (found.identities.empty() || fit.givenAll) found.add(identityOf(*entry));
    }
    return false;
}

// The entries its windows are tied to (see WindowEntries).
bool byItsWindows(const ProcessInfo& process, IdentificationLook& look, Found& found) {
    if (!look.ties) return false;
    for (const std::size_t entry : look.ties->windowEntriesOf(process.pid)) found.add(identityOf(look.entries[entry]));
    return false;
}

// The entry a launcher left in its environment, naming this very process.
bool byItsLauncherMark(const ProcessInfo& process, IdentificationLook& look, Found& found) {
    if (!look.ties) return false;
    if (const auto entry = look.ties->launchedEntryOf(process.pid, look.processes)) found.add(identityOf(look.entries[*entry]));
    return false;
}

// What the workspace started (see LookTies::startedAs): a process of its
// session counts only where no rule before tied it.
bool byItsStart(const ProcessInfo& process, IdentificationLook& look, Found& found) {
    if (!look.ties) return false;
    if (auto started = look.ties->startedAs(process, !found.identities.empty(), look.processes)) found.add(std::move(*started));
    return false;
}

// For a process that shows a window, what the parent that started it runs
// when that shows none (a launcher that stays the parent of the program it
// starts), but for entries that name the class of their windows.
bool byTheLauncherThatStaysItsParent(const ProcessInfo& process, IdentificationLook& look, Found& found) {
    if (!look.ties || found.forChild || !look.ties->showsWindow(process.pid)) return false;
    const auto parent = look.processes.process(process.parent);
    if (!parent || look.ties->showsWindow(parent->pid) || !mayBeApplication(*parent, look.processes) || browserRunBy(*parent))
        return false;
    for (auto& identity : identifyWith(*parent, look, true)) {
        if (!identity.namesItsWindows) found.add(std::move(identity));
    }
    return false;
}

// The rules, in the order in which the applications they find are
// preferred: the first application found names the process.
constexpr Rule rules[] = {
    asSupportedBrowser,
    byTheFileItRuns,
    byItsWindows,
    byItsLauncherMark,
    byItsStart,
    byTheLauncherThatStaysItsParent,
};

std::vector<Identity> identifyWith(const ProcessInfo& process, IdentificationLook& look, bool forChild) {
    Found found{.forChild = forChild};
    for (const Rule rule : rules) {
        if (rule(process, look, found)) break;
    }
    return std::move(found.identities);
}

} // namespace

std::vector<Identity> identify(const ProcessInfo& process, IdentificationLook& look) { return identifyWith(process, look, false); }

bool mayBeApplication(const ProcessInfo& process, KnownProcesses::Look& processes) {
    if (process.executable.empty() || process.hasEnded()) return false;
    const CommandLine& parent = processes.commandLine(process.parent);
    if (parent.executable.empty()) return true;
    return parent.runs != process.runs;
}

} // namespace navorel
