#include "Main/ActionService.h"

#include "ActionTransport/ActionProtocol.h"
#include "Logging/SystemLog.h"

namespace navorel {

namespace {

const SystemLog& serviceLog() {
    static const SystemLog log("ActionService");
    return log;
}

// What the log says about an outcome: its kind and size, never its content,
// which may be a whole page's text or a form's values.
std::string outcomeSummary(const nlohmann::json& answer) {
    if (auto error = answer.find("error"); error != answer.end()) return "failed (" + error->get<std::string>() + ")";
    if (auto value = answer.find("value"); value != answer.end()) {
        return std::string("returned a ") + value->type_name() + " of " +
               std::to_string(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size()) + " bytes";
    }
    return "returned nothing";
}

} // namespace

ActionService::ActionService(const ActionRegistry& registry, ActivateApplication activateApplication)
    : registry_(registry), activateApplication_(std::move(activateApplication)) {}

nlohmann::json ActionService::answer(const nlohmann::json& request) const {
    const auto kind = request.find("request");
    if (kind == request.end() || !kind->is_string()) return ActionProtocol::badRequest("the request names no \"request\"");

    if (*kind == "run") {
        const auto action = request.find("action");
        if (action == request.end() || !action->is_string()) return ActionProtocol::badRequest("a run request names its \"action\"");
        const auto parameters = request.value("parameters", nlohmann::json::object());
        const auto name = action->get<std::string>();
        serviceLog().info("Running " + name);
        // The user's answer when the front end asked for a confirmation.
        std::optional<bool> confirmation;
        if (const auto answer = request.find("confirmation"); answer != request.end() && answer->is_boolean())
            confirmation = answer->get<bool>();
        auto outcome = runAction(registry_, name, parameters, confirmation);
        nlohmann::json answer = outcome ? outcome->toJSON() : toJSON(outcome.error());
        serviceLog().info(name + " " + outcomeSummary(answer));
        return answer;
    }
    if (*kind == "activate") {
        if (activateApplication_) activateApplication_();
        return nlohmann::json::object();
    }
    if (*kind == "ping") return nlohmann::json::object();
    return ActionProtocol::badRequest("unknown request " + kind->dump());
}

} // namespace navorel
