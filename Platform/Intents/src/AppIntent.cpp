/*
 * Looks up parameters by name and turns the caller's stored confirmation choice into a result.
 */
#include "Intents/AppIntent.h"

namespace navorel {

ParameterBase* AppIntent::parameter(std::string_view name) {
    for (auto* parameter : parameters()) {
        if (parameter->name() == name) return parameter;
    }
    return nullptr;
}

// No answer stored gives ConfirmationRequiredError, a stored false gives the cancelled
// ActionError, and true lets the action go on.
std::expected<void, IntentError> AppIntent::requestConfirmation() const {
    if (!confirmation_) return std::unexpected(ConfirmationRequiredError{});
    if (!*confirmation_) return std::unexpected(confirmationDeclinedError());
    return {};
}

} // namespace navorel
