#pragma once

#include "Intents/LocalizedText.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

namespace navorel {

// The framework's request for a parameter's value: the workflow tool asks the
// user for it with the dialog (the parameter's own request dialog unless the
// action gave one).
struct NeedsValueError {
    std::string parameter;
    std::optional<LocalizedText> dialog;

    nlohmann::json toJSON() const;
};

// A failure that an action reports: the error type's name, the case and the
// localised message shown to the user.
struct ActionError {
    std::string type;
    std::string code;
    std::string message;

    nlohmann::json toJSON() const;
};

// The framework's request that the user confirm the action before it goes
// on. The workflow tool asks and runs the action again with the answer.
struct ConfirmationRequiredError {
    nlohmann::json toJSON() const;
};

// What an action ends with when the user declines its confirmation request.
ActionError confirmationDeclinedError();

// A request that names no action, an unknown parameter or a value of the
// wrong kind.
struct UsageError {
    std::string message;

    nlohmann::json toJSON() const;
};

using IntentError = std::variant<NeedsValueError, ActionError, ConfirmationRequiredError>;
using ActionFailure = std::variant<NeedsValueError, ActionError, ConfirmationRequiredError, UsageError>;

nlohmann::json toJSON(const ActionFailure& failure);
// The inverse of `toJSON`, for answers that crossed a process boundary; none
// when the object is no failure.
std::optional<ActionFailure> actionFailureFromJSON(const nlohmann::json& json);

} // namespace navorel
