/*
 * Keeps a list of named action factories and builds on it the operations callers use: describing
 * actions as JSON, building an action by name, filling its parameters from a JSON object and
 * performing it. A run goes prepareAction (make, then fillAction), then performAction
 * (required-value check, confirmation, perform). Every failure along that path comes back as an
 * ActionFailure value instead of an exception. Descriptions share one TypeCatalog per call, so
 * enum and entity types met in several parameters are gathered into a single table.
 */
#include "Intents/ActionRegistry.h"

#include "Intents/NearestNames.h"

#include <algorithm>
#include <exception>

namespace navorel {

namespace {

// The catalog is passed on to each parameter's describe, which can record the enum and entity
// types it refers to; the action's own JSON only carries the parameter list, title and summary.
nlohmann::json describeAction(const std::string& name, const AppIntent& action, TypeCatalog& catalog) {
    nlohmann::json parameters = nlohmann::json::array();
    for (const auto* parameter : action.parameters()) parameters.push_back(parameter->describe(catalog));
    return {{"name", name},
            {"title", action.title().toJSON()},
            {"parameters", std::move(parameters)},
            {"summary", action.parameterSummary().toJSON()}};
}

} // namespace

// Registering a name that already exists replaces its factory in place, so the entry keeps its
// first position in the order that names() and describe() report.
void ActionRegistry::addFactory(std::string name, Factory factory) {
    auto existing = std::ranges::find(actions_, name, &std::pair<std::string, Factory>::first);
    if (existing != actions_.end()) existing->second = std::move(factory);
    else actions_.emplace_back(std::move(name), std::move(factory));
}

// Names come back in registration order.
std::vector<std::string> ActionRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : actions_) out.push_back(name);
    return out;
}

bool ActionRegistry::contains(std::string_view name) const {
    return std::ranges::any_of(actions_, [&](const auto& entry) { return entry.first == name; });
}

// Each call runs the factory, so every caller gets its own fresh action; unknown names give
// nullptr.
std::unique_ptr<AppIntent> ActionRegistry::make(std::string_view name) const {
    for (const auto& [known, factory] : actions_) {
        if (known == name) return factory();
    }
    return nullptr;
}

// Every factory is run once to get an action to describe. The enum describers run after all
// actions, and the catalog then holds each type only once, whichever registered it first.
nlohmann::json ActionRegistry::describe() const {
    TypeCatalog catalog;
    nlohmann::json actions = nlohmann::json::array();
    for (const auto& [name, factory] : actions_) actions.push_back(describeAction(name, *factory(), catalog));
    for (const auto& describer : enumDescribers_) describer(catalog);
    return {{"actions", std::move(actions)}, {"enums", catalog.enums()}, {"entities", catalog.entities()}};
}

// The catalog here is local and discarded, so the single-action description has no enums or
// entities table; an unknown name gives JSON null.
nlohmann::json ActionRegistry::describe(std::string_view name) const {
    auto action = make(name);
    if (!action) return nullptr;
    TypeCatalog catalog;
    return describeAction(std::string(name), *action, catalog);
}

// Lists every parameter by name with an empty title, so the suggestions match on names only, for
// example "has no parameter \"colour\"; the nearest: …".
std::string unknownParameterMessage(const AppIntent& action, std::string_view name, std::string_view parameter) {
    std::vector<NamedChoice> parameters;
    for (const auto* known : action.parameters()) parameters.push_back({known->name(), ""});
    return std::string(name) + " has no parameter \"" + std::string(parameter) + "\"" +
           nearestChoicesText(nearestChoices(parameter, parameters));
}

// A null parameters value is accepted and means "none given"; anything else that is not an object
// is a usage error.
std::expected<void, UsageError> fillAction(AppIntent& action, std::string_view name, const nlohmann::json& parameters) {
    if (!parameters.is_null() && !parameters.is_object()) {
        return std::unexpected(UsageError{"the parameters are a JSON object of names and values"});
    }
    if (parameters.is_object()) {
        // Keys are handled one at a time and the first unknown key or rejected value stops the
        // loop, so values set before it stay on the action.
        for (const auto& [key, value] : parameters.items()) {
            auto* parameter = action.parameter(key);
            if (!parameter) {
                return std::unexpected(UsageError{unknownParameterMessage(action, name, key)});
            }
            if (auto set = parameter->setValueJSON(value); !set) {
                return std::unexpected(UsageError{"parameter \"" + key + "\": " + set.error()});
            }
        }
    }
    // Runs for every parameter after all given values are in place, so a default never sees a
    // half-filled action.
    for (auto* parameter : action.parameters()) parameter->applyDefault();
    return {};
}

// The action is only returned once every given value was accepted; on failure it is dropped here.
std::expected<std::unique_ptr<AppIntent>, UsageError> prepareAction(const ActionRegistry& registry,
                                                                      std::string_view name,
                                                                      const nlohmann::json& parameters) {
    auto action = registry.make(name);
    if (!action) return std::unexpected(UsageError{"no action is named \"" + std::string(name) + "\""});
    if (auto filled = fillAction(*action, name, parameters); !filled) return std::unexpected(filled.error());
    return action;
}

// Reports the first required parameter without a value, in declared parameter order.
std::optional<NeedsValueError> missingRequiredValue(const AppIntent& action) {
    for (const auto* parameter : action.parameters()) {
        if (!parameter->isOptional() && !parameter->hasValue()) return parameter->needsValueError();
    }
    return std::nullopt;
}

// The required-value check comes before the confirmation is stored and before perform, so an
// incomplete action never runs.
std::expected<IntentResult, ActionFailure> performAction(AppIntent& action, std::optional<bool> confirmation) {
    if (auto missing = missingRequiredValue(action)) return std::unexpected(*missing);
    action.setConfirmation(confirmation);
    std::expected<IntentResult, IntentError> outcome;
    // Only std::exception and its subclasses are caught; it becomes an ActionError with type
    // "UnexpectedError", code "exception" and the exception's text.
    try {
        outcome = action.perform();
    } catch (const std::exception& error) {
        // A library that throws past an action must not take the process down;
        // the caller learns what went wrong like any other action error.
        return std::unexpected(ActionError{"UnexpectedError", "exception", error.what()});
    }
    if (!outcome) {
        // Each alternative of the action's IntentError is converted into the matching alternative
        // of the wider ActionFailure.
        return std::unexpected(std::visit([](auto&& e) -> ActionFailure { return e; }, std::move(outcome.error())));
    }
    return std::move(*outcome);
}

// The prepared action lives only for this call and is destroyed when the result is returned.
std::expected<IntentResult, ActionFailure> runAction(const ActionRegistry& registry, std::string_view name,
                                                     const nlohmann::json& parameters,
                                                     std::optional<bool> confirmation) {
    auto action = prepareAction(registry, name, parameters);
    if (!action) return std::unexpected(action.error());
    return performAction(**action, confirmation);
}

} // namespace navorel
