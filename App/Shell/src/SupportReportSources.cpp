/*
 * Supplies the application's two support report sections, the texts of the report's save and
 * attachment dialogs, the process-wide diagnostics manager built from these, and the error
 * tracking endpoint. The app-state section reads its flag through the main executor. The browser
 * section reads the persisted browser states directly.
 */
#include "Shell/SupportReportSources.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorReportManager.h"
#include "Localization/Localization.h"
#include "Opening/Opening.h"
#include "State/AppState.h"
#include "State/SharedKeys.h"
#include "UserDefaults/UserDefaults.h"

#include <mutex>

namespace navorel {

DiagnosticsReportSection AppStateReporter::report() const {
    // The flag is read by a task posted to the main executor, because the state may only be
    // touched there. This call blocks until that task has run.
    const bool granted =
        dependency<MainExecutorKey>()->postAndWait([] { return AppState::shared().allPermissionsGranted(); });
    return {"App State", {{"Is all assistive access granted", granted ? "true" : "false"}}, {}};
}

DiagnosticsReportSection BrowserStateReporter::report() const {
    const auto states = browserStatesKey().get();
    DiagnosticsReportSection section{"Browsers", {}, {}};
    for (const auto& browser : supportedBrowsers()) {
        const auto found = states.find(browser.id());
        // Browsers with no stored state are skipped. Rows follow the supported-browser order, not
        // the map's order.
        if (found == states.end()) continue;
        // For example, a stored version of 124.0 with status granted gives the row value "124.0,
        // assistive access: granted".
        section.rows.emplace_back(browser.name(), found->second.version + ", assistive access: " +
                                                      std::string(rawValue(found->second.assistiveAccess)));
    }
    return section;
}

DiagnosticsPresentationCopy diagnosticsPresentationCopy() {
    return {
        .savePanelTitle = localized("diagnostics.savePanel.title", "Save diagnostic report", "Save panel of the support report: title"),
        .savePanelMessage = localized("diagnostics.savePanel.message",
                                      "Save a diagnostic report to attach to a support request.",
                                      "Save panel of the support report: message"),
        .manualAttachmentAlertTitle = localized("diagnostics.attachment.title", "Attach diagnostic report",
                                                "Alert reminding to attach the support report: title"),
        .manualAttachmentAlertMessage =
            [format = localized("diagnostics.attachment.message", "Please attach %@ to your support request.",
                                "Alert reminding to attach the support report: message; %@ is the report's file name")](
                const std::string& filename) {
                // The file name goes in verbatim, whatever it contains.
                return withPlaceholdersFilled(format, {filename});
            },
        .confirmationButtonTitle =
            localized("diagnostics.confirmation.ok", "OK", "Alert reminding to attach the support report: button"),
    };
}

std::shared_ptr<DiagnosticsManager> makeSharedDiagnosticsManager() {
    static std::mutex mutex;
    // The lock makes the check and the creation one step, so two first callers cannot both reach
    // create.
    std::lock_guard lock(mutex);
    if (auto existing = DiagnosticsManager::shared()) return existing;
    return DiagnosticsManager::create({std::make_shared<AppStateReporter>(), std::make_shared<BrowserStateReporter>()},
                                      diagnosticsPresentationCopy(), std::nullopt, nullptr,
                                      std::string(Opening::contactAddress));
}

const std::string& errorTrackingConfiguration() {
    // This is a function-local static, so the user defaults are read on the first call only and
    // later changes to them are not seen.
    static const std::string configuration = ErrorReportManager::configuredDSN(*dependency<UserDefaultsKey>());
    return configuration;
}

} // namespace navorel
