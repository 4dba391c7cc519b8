#pragma once

#include "ErrorHandling/ErrorValue.h"

#include <nlohmann/json.hpp>

namespace navorel {

// Where failures are reported, with a JSON object of metadata about the
// circumstances. Reporting never fails and may happen on any thread.
class ErrorHandler {
public:
    virtual ~ErrorHandler() = default;

    virtual void handle(const ErrorValue& error, const nlohmann::json& metadata) = 0;

    template <DescribedError E>
    void handle(const E& error, const nlohmann::json& metadata = nlohmann::json::object()) {
        handle(makeErrorValue(error), metadata);
    }
};

} // namespace navorel
