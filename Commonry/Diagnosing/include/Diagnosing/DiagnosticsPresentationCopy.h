#pragma once

#include <functional>
#include <string>

namespace navorel {

// The texts the support-report flow shows, localised by the application.
struct DiagnosticsPresentationCopy {
    std::string savePanelTitle;
    std::string savePanelMessage;
    // The attachment reminder's headline.
    std::string manualAttachmentAlertTitle;
    // Given the report's file name, the reminder's informative text.
    std::function<std::string(const std::string& filename)> manualAttachmentAlertMessage;
    std::string confirmationButtonTitle;
};

} // namespace navorel
