/*
 * Writes each ActionFailure kind as a JSON object tagged by its "error" member, and reads those
 * objects back. The reader accepts exactly the four tags the writers produce and gives nullopt for
 * any other tag or a missing text field. Text is resolved on writing, so what crosses as JSON is
 * final wording.
 */
#include "Intents/IntentError.h"

namespace navorel {

nlohmann::json NeedsValueError::toJSON() const {
    // The dialog is resolved to text here; without a dialog the member is JSON null, which the
    // reader treats as no dialog.
    return {{"error", "needsValue"},
            {"parameter", parameter},
            {"dialog", dialog ? nlohmann::json(dialog->resolved()) : nlohmann::json(nullptr)}};
}

nlohmann::json ActionError::toJSON() const {
    return {{"error", "actionError"}, {"type", type}, {"code", code}, {"message", message}};
}

nlohmann::json ConfirmationRequiredError::toJSON() const { return {{"error", "confirmationRequired"}}; }

// The message is resolved at the moment this error is built, so it carries the wording active
// then.
ActionError confirmationDeclinedError() {
    return ActionError{"UserCancelledError", "userCancelled",
                       LocalizedText{"error.UserCancelledError.userCancelled", "The action was cancelled.",
                                     "Error shown when the user declined to confirm an action"}
                           .resolved()};
}

nlohmann::json UsageError::toJSON() const { return {{"error", "usage"}, {"message", message}}; }

nlohmann::json toJSON(const ActionFailure& failure) {
    return std::visit([](const auto& f) { return f.toJSON(); }, failure);
}

// Every field is checked for presence and string type; one missing field rejects the whole object
// instead of filling a blank.
std::optional<ActionFailure> actionFailureFromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto kind = json.find("error");
    if (kind == json.end() || !kind->is_string()) return std::nullopt;
    // Gives nullopt both for a missing key and for a value of another JSON type, such as null or a
    // number.
    auto text = [&json](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    if (*kind == "needsValue") {
        auto parameter = text("parameter");
        if (!parameter) return std::nullopt;
        NeedsValueError error{*parameter, std::nullopt};
        // Across the boundary the dialog is already resolved text.
        if (auto dialog = text("dialog")) error.dialog = LocalizedText::verbatim(*dialog);
        return error;
    }
    if (*kind == "actionError") {
        auto type = text("type");
        auto code = text("code");
        auto message = text("message");
        if (!type || !code || !message) return std::nullopt;
        return ActionError{*type, *code, *message};
    }
    // A confirmation request carries no fields, so the tag alone is enough.
    if (*kind == "confirmationRequired") return ConfirmationRequiredError{};
    if (*kind == "usage") {
        auto message = text("message");
        if (!message) return std::nullopt;
        return UsageError{*message};
    }
    return std::nullopt;
}

} // namespace navorel
