#pragma once

#include "ErrorHandling/ErrorHandler.h"

namespace navorel {

// Reports a failure to error tracking together with metadata about it. The
// metadata becomes the context "Custom Metadata" and stays attached to every
// later event until the next report replaces it.
class ErrorReporter final : public ErrorHandler {
public:
    using ErrorHandler::handle;
    void handle(const ErrorValue& error, const nlohmann::json& metadata) override;
};

} // namespace navorel
