/*
 * withDefaults returns a copy in which each of the five callbacks checked here is replaced with
 * its production action when empty. Callbacks that were already set are left untouched, so the
 * tabs can take partial fakes in tests.
 */
#include "MainWindow/MainWindowServices.h"

#include "AppDetails/Bundle.h"
#include "DesktopUI/VisiblePresentationPolicy.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Onboarding/OnboardingWindow.h"
#include "Opening/Opening.h"

#include <QDesktopServices>
#include <QUrl>

namespace navorel {

MainWindowServices MainWindowServices::withDefaults() const {
    MainWindowServices filled = *this;
    if (!filled.showChangelog) {
        filled.showChangelog = [] { VisiblePresentationPolicy::shared().prepareForVisiblePresentation(); };
    }
    if (!filled.openSetup) {
        filled.openSetup = [] { OnboardingWindow::shared().show(OnboardingWindow::windowTitle()); };
    }
    if (!filled.shareDiagnosticReport) {
        filled.shareDiagnosticReport = [] {
            // When there is no shared manager, the click does nothing.
            if (auto manager = DiagnosticsManager::shared()) manager->shareDiagnosticReport();
        };
    }
    if (!filled.showProgramsFolder) {
        filled.showProgramsFolder = [] {
            // Opens the directory holding the running executable; when no executable path is
            // known, nothing opens.
            if (const auto program = LiveBundle::main().executablePath()) {
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(program->parent_path().string())));
            }
        };
    }
    if (!filled.openURL) {
        filled.openURL = [](const std::string& url, const std::string& ref) { Opening::openURL(url, ref); };
    }
    return filled;
}

} // namespace navorel
