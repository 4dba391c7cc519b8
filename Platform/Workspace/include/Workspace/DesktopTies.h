#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace navorel {

// How desktops tie a process to a desktop entry where it does not run the
// entry's own file (an office suite's launcher hands over to its binary, a
// wrapper script execs a runtime): by what its windows say of themselves,
// and by what the launcher that started it left in its environment.

// Desktop-file ids, window classes and application ids compare without
// regard to ASCII case: each side lower-cased so.
std::string lowercasedASCII(std::string_view text);

// A desktop-file id ("org.gnome.gedit.desktop") without its ".desktop".
std::string desktopIDStem(std::string_view desktopID);

// What a top-level window says of the program it belongs to.
struct WindowMarks {
    int pid = 0;                // _NET_WM_PID
    std::string instance;       // WM_CLASS, both its parts
    std::string windowClass;
    std::string applicationID;  // _GTK_APPLICATION_ID
    std::string desktopFile;    // _KDE_NET_WM_DESKTOP_FILE

    // From a WM_CLASS property's bytes: the instance and the class, each
    // ended by a NUL.
    void setWMClass(std::string_view property);
};

// What a desktop entry's windows may name it by.
struct EntryMarks {
    std::string desktopID;       // the desktop-file id without ".desktop"
    std::string startupWMClass;  // empty when the entry gives none
};

// The entries that windows belong to. A window belongs to the entry whose
// desktop-file id its toolkit's application id (GTK) or desktop-file
// property (KDE) names, and to the entries whose StartupWMClass is its
// WM_CLASS instance or class; a window whose WM_CLASS no entry claims so
// belongs to the entries whose desktop-file id is its instance or class.
// Names compare without regard to ASCII case.
class WindowEntries {
public:
    explicit WindowEntries(const std::vector<EntryMarks>& entries);

    // Indices into the entries given, ascending, without repeats.
    std::vector<std::size_t> entriesOf(const WindowMarks& window) const;

private:
    std::unordered_multimap<std::string, std::size_t> byDesktopID_;
    std::unordered_multimap<std::string, std::size_t> byStartupWMClass_;
};

// The desktop entry file that a launcher started process `pid` from, as
// GIO's launchers leave it (GIO_LAUNCHED_DESKTOP_FILE) in the environment
// given (NUL-separated, as /proc/<pid>/environ holds it). None when it names
// none, or when GIO_LAUNCHED_DESKTOP_FILE_PID names another process: a
// process inherits both from the program that started it, so that a
// terminal opened from a launched editor carries the editor's entry.
std::optional<std::filesystem::path> launchedDesktopFile(std::string_view environment, int pid);

} // namespace navorel
