#pragma once

#include "EntryScan.h"
#include "Workspace/DesktopTies.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace navorel {

// The installed applications of one walk over the application folders,
// indexed for looks at the running processes.
class InstalledEntries {
public:
    explicit InstalledEntries(EntryScan scan);

    const std::vector<InstalledEntry>& applications() const { return scan_.applications; }
    const InstalledEntry& operator[](std::size_t entry) const { return scan_.applications[entry]; }
    const WindowEntries& windows() const { return windows_; }

    // Whether the entry of this bundle identifier names the class of its
    // windows.
    bool namesItsWindows(std::string_view bundleIdentifier) const;
    // The entry whose file a launcher names (a path, as it found the file).
    std::optional<std::size_t> entryAt(const std::filesystem::path& file) const;
    // The entry of this desktop-file id (without ".desktop", in any case)
    // that is no installed application only because its command is missing.
    std::optional<EntryWithoutCommand> withoutCommand(std::string_view desktopID) const;

private:
    EntryScan scan_;
    WindowEntries windows_;
    std::unordered_map<std::string, std::size_t> byLocation_;
};

// The entries read up to a few seconds before: a look at the running
// processes comes with every menu or key action, and reading every entry
// for each would cost more than the look.
class InstalledEntriesCache {
public:
    // The entries, read anew when `fresh` or when the last reading is older
    // than a few seconds.
    std::shared_ptr<const InstalledEntries> entries(bool fresh);

private:
    std::mutex mutex_;
    std::shared_ptr<const InstalledEntries> cached_;
    std::chrono::steady_clock::time_point readAt_{};
};

} // namespace navorel
