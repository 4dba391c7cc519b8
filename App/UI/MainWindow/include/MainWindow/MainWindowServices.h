#pragma once

#include <functional>
#include <string>

namespace navorel {

// What the main window's tabs need from the rest of the application. Every
// member has a default, so the window works (and is testable) on its own.
struct MainWindowServices {
    // "What's New". Default: prepares a visible presentation and shows
    // nothing; the shell hands in the changelog window.
    std::function<void()> showChangelog;
    // Both setup buttons of the Home tab. Default: the onboarding window
    // with its title.
    std::function<void()> openSetup;
    // "Contact the author". Default: the shared diagnostics manager's
    // report, when there is a manager.
    std::function<void()> shareDiagnosticReport;
    // The folder that holds the programs (navorel-actions beside navorel).
    // Default: the desktop's file manager shows it.
    std::function<void()> showProgramsFolder;
    // Opens a web page with "ref". Default: the application's link opener.
    std::function<void(const std::string& url, const std::string& ref)> openURL;

    MainWindowServices withDefaults() const;
};

} // namespace navorel
