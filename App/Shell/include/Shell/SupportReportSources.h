#pragma once

#include "Diagnosing/DiagnosticsManager.h"
#include "Diagnosing/DiagnosticsPresentationCopy.h"
#include "DiagnosticsReport/DiagnosticsReportBuilder.h"

#include <memory>
#include <string>

namespace navorel {

// The support report's "App State" section: whether every browser's
// permission is resolved. Reads the application state on the main executor.
class AppStateReporter final : public DiagnosticsReporter {
public:
    DiagnosticsReportSection report() const override;
};

// The support report's "Browsers" section: one row per supported browser
// with a stored state, its version and permission status.
class BrowserStateReporter final : public DiagnosticsReporter {
public:
    DiagnosticsReportSection report() const override;
};

// The texts of the report's save panel and attachment reminder.
DiagnosticsPresentationCopy diagnosticsPresentationCopy();

// The one diagnostics manager of the process, with the application's two
// report sources; made on the first call.
std::shared_ptr<DiagnosticsManager> makeSharedDiagnosticsManager();

// The endpoint error tracking reports to: the configured one, or the empty
// text (nothing is sent) when none is configured. Read once.
const std::string& errorTrackingConfiguration();

} // namespace navorel
