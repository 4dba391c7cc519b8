#pragma once

#include "Workspace/DesktopEntry.h"
#include "Workspace/Workspace.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace navorel {

// One installed application as its desktop entry describes it.
struct InstalledEntry {
    InstalledApplication installed;
    // What its windows name it by: its desktop-file id without ".desktop"
    // and its StartupWMClass.
    std::string desktopID;
    std::string startupWMClass;
    bool isBrowser = false;
    std::filesystem::path program;  // the resolved executable of its Exec line
    // What identifies its processes: the script when the program is an
    // interpreter given one, else the program; and its canonical path,
    // empty when it leads to no file.
    std::filesystem::path runs;
    std::filesystem::path canonicalRuns;
    // The Exec line's arguments after what it runs.
    std::vector<std::string> arguments;
};

// What one desktop entry is: an installed application, an entry that would
// be one but for its missing command, or neither (no application, hidden,
// no Exec line that can be run).
using EntryReading = std::variant<std::monostate, InstalledEntry, EntryWithoutCommand>;

// Reads the entry `file` of desktop-file id `desktopID`, its commands looked
// for in `searchPath`.
EntryReading readEntry(const std::string& desktopID, const std::filesystem::path& file, const DesktopEntry& entry,
                       const std::string& searchPath);

// One walk over the application folders: the installed applications, in
// the folders' order and by desktop-file id within each, and the entries
// without their command by their lower-cased desktop-file id without
// ".desktop". The first entry of an id stands, even when it hides the
// application.
struct EntryScan {
    std::vector<InstalledEntry> applications;
    std::map<std::string, EntryWithoutCommand, std::less<>> withoutCommand;
};
EntryScan scanEntries();

// Where programs are looked for: $PATH, or the usual folders without one.
std::string searchPath();

} // namespace navorel
