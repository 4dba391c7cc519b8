/*
 * Keeps one scan's entries with two indexes into scan_.applications: windows_, built from each
 * entry's desktop id and StartupWMClass, and byLocation_, built from each entry file's normalized
 * path. InstalledEntriesCache hands out shared, immutable instances and rescans when asked to or
 * when the last scan has grown too old.
 */
#include "InstalledEntries.h"

#include "Interpreters.h"

#include <algorithm>

namespace navorel {

namespace {
// Age after which entries() rescans even when no fresh reading is asked for.
constexpr auto entriesLifetime = std::chrono::seconds(5);

std::vector<EntryMarks> marksOf(const std::vector<InstalledEntry>& applications) {
    std::vector<EntryMarks> marks;
    marks.reserve(applications.size());
    for (const auto& application : applications) marks.push_back({application.desktopID, application.startupWMClass});
    return marks;
}
} // namespace

// scan_ is declared before windows_, so it is moved in first and marksOf reads the moved-in scan.
InstalledEntries::InstalledEntries(EntryScan scan) : scan_(std::move(scan)), windows_(marksOf(scan_.applications)) {
    for (std::size_t i = 0; i < scan_.applications.size(); ++i)
        byLocation_.emplace(scan_.applications[i].installed.location.lexically_normal().string(), i);
}

bool InstalledEntries::namesItsWindows(std::string_view bundleIdentifier) const {
    return std::ranges::any_of(scan_.applications, [&](const InstalledEntry& application) {
        return application.installed.bundleIdentifier == bundleIdentifier && !application.startupWMClass.empty();
    });
}

std::optional<std::size_t> InstalledEntries::entryAt(const std::filesystem::path& file) const {
    // The lexical form matches a path with "." or ".." segments; the canonical form matches one
    // reached through links.
    for (const auto& path : {file.lexically_normal(), canonicalFile(file)}) {
        if (const auto found = byLocation_.find(path.string()); found != byLocation_.end()) return found->second;
    }
    return std::nullopt;
}

std::optional<EntryWithoutCommand> InstalledEntries::withoutCommand(std::string_view desktopID) const {
    // Keys were lower-cased when scanned, so lower-casing the query makes the lookup ignore case.
    const auto found = scan_.withoutCommand.find(lowercasedASCII(desktopID));
    if (found == scan_.withoutCommand.end()) return std::nullopt;
    return found->second;
}

std::shared_ptr<const InstalledEntries> InstalledEntriesCache::entries(bool fresh) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The rescan happens under the lock, so concurrent callers wait and share one scan, while
    // holders of an older instance keep it alive through their shared_ptr.
    if (fresh || !cached_ || now - readAt_ > entriesLifetime) {
        cached_ = std::make_shared<const InstalledEntries>(scanEntries());
        readAt_ = now;
    }
    return cached_;
}

} // namespace navorel
