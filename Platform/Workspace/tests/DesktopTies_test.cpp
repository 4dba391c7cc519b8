/*
 * Checks how desktops tie a process to entries. entriesOf returns the indices of the entries named
 * by a window's WM_CLASS, GTK application id or KDE desktop-file property. setWMClass splits
 * WM_CLASS into instance and class. launchedDesktopFile takes a launcher's desktop file from an
 * environment only for the process whose id the launcher recorded.
 */
#include "Workspace/DesktopTies.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {
// Builds a window's marks from its WM_CLASS parts and, where given, its GTK application id and
// desktop-file property.
WindowMarks window(std::string instance, std::string windowClass, std::string applicationID = "",
                   std::string desktopFile = "") {
    WindowMarks marks;
    marks.instance = std::move(instance);
    marks.windowClass = std::move(windowClass);
    marks.applicationID = std::move(applicationID);
    marks.desktopFile = std::move(desktopFile);
    return marks;
}
} // namespace

TEST(DesktopTies, AWindowBelongsToTheEntriesItsMarksName) {
    // Each entry is its desktop-file id and its StartupWMClass, which is empty where it has none.
    const std::vector<EntryMarks> entries{
        {"libreoffice-writer", "libreoffice-writer"},  // 0
        {"libreoffice-calc", "libreoffice-calc"},      // 1
        {"org.gnome.gedit", ""},                       // 2
        {"featherpad", ""},                            // 3
        {"org.kde.kate", ""},                          // 4
        {"org.example.wrapped", "Menus-Copy"},         // 5
        {"menus-copy", ""},                            // 6
        {"org.example.wrapped-too", "menus-copy"},     // 7
    };
    const WindowEntries windows(entries);
    struct Case {
        const char* what;
        WindowMarks window;
        std::vector<std::size_t> expected;
    };
    // Indices come in entries' order. The menus-copy window gets 5 and 7 but not 6, though 6's id
    // equals its instance. The desktop-file property matches as a bare id or as a full path.
    const std::vector<Case> cases{
        {"an office suite's document names its entry in its class", window("libreoffice", "libreoffice-writer"), {0}},
        {"another kind of document of the same process", window("libreoffice", "libreoffice-calc"), {1}},
        {"a GTK application by its id", window("gedit", "Gedit", "org.gnome.gedit"), {2}},
        {"the class as the desktop-file id, case aside", window("featherpad", "FeatherPad"), {3}},
        {"a KDE program by its desktop-file property", window("kate", "kate", "", "org.kde.kate"), {4}},
        {"that property as the entry's path", window("kate", "kate", "", "/usr/share/applications/org.kde.kate.desktop"), {4}},
        // Claimed through StartupWMClass, the class is no desktop-file id.
        {"each entry whose StartupWMClass it is, case aside", window("menus-copy", "Menus-copy"), {5, 7}},
        {"no entry names it", window("xterm", "XTerm"), {}},
        {"a window without marks", window("", ""), {}},
    };
    for (const auto& [what, marks, expected] : cases) EXPECT_EQ(windows.entriesOf(marks), expected) << what;
}

TEST(DesktopTies, WMClassHoldsTheInstanceAndTheClass) {
    WindowMarks marks;
    // WM_CLASS is two NUL-ended strings: 31 bytes is 11 for libreoffice, one NUL, 18 for
    // libreoffice-writer and one NUL.
    marks.setWMClass(std::string("libreoffice\0libreoffice-writer\0", 31));
    EXPECT_EQ(marks.instance, "libreoffice");
    EXPECT_EQ(marks.windowClass, "libreoffice-writer");
    // Text with no NUL becomes the instance alone, with an empty class.
    marks.setWMClass("only");
    EXPECT_EQ(marks.instance, "only");
    EXPECT_EQ(marks.windowClass, "");
}

// A launcher marks what it starts with the entry and the started process's
// id; a process that inherited the marks from the one it was started by is
// not what the entry started.
TEST(DesktopTies, TheLaunchersMarkCountsOnlyForTheProcessItNames) {
    using namespace std::string_literals;
    // An environment block of NUL-separated NAME=value items; the s suffix keeps the inner NULs,
    // where a plain literal's conversion would stop at the first.
    const std::string launched = "HOME=/home/a\0GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/x.desktop\0"
                                 "GIO_LAUNCHED_DESKTOP_FILE_PID=42\0"s;
    struct Case {
        const char* what;
        std::string environment;
        int pid;
        std::optional<std::filesystem::path> expected;
    };
    // Pid 42 equals the recorded GIO_LAUNCHED_DESKTOP_FILE_PID and gets the file, while 43 does
    // not. The two variables may come in either order, the last without its NUL. A non-numeric id,
    // an empty file or a longer name ending in the variable's gives none.
    const std::vector<Case> cases{
        {"the process the launcher started", launched, 42, "/usr/share/applications/x.desktop"},
        {"one that inherited the marks", launched, 43, std::nullopt},
        {"the last variable without its NUL", "GIO_LAUNCHED_DESKTOP_FILE_PID=7\0GIO_LAUNCHED_DESKTOP_FILE=/a/y.desktop"s, 7,
         "/a/y.desktop"},
        {"no process named", "GIO_LAUNCHED_DESKTOP_FILE=/a/y.desktop\0"s, 7, std::nullopt},
        {"a process id that is no number", "GIO_LAUNCHED_DESKTOP_FILE=/a/y.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=7x\0"s, 7,
         std::nullopt},
        {"no file named", "GIO_LAUNCHED_DESKTOP_FILE=\0GIO_LAUNCHED_DESKTOP_FILE_PID=7\0"s, 7, std::nullopt},
        {"a variable that only ends like it", "XGIO_LAUNCHED_DESKTOP_FILE=/a/y.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=7\0"s, 7,
         std::nullopt},
        {"nothing", "", 7, std::nullopt},
    };
    for (const auto& [what, environment, pid, expected] : cases) EXPECT_EQ(launchedDesktopFile(environment, pid), expected) << what;
}
