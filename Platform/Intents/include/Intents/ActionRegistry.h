#pragma once

#include "Intents/AppIntent.h"
#include "Intents/IntentError.h"
#include "Intents/IntentResult.h"
#include "Intents/IntentValue.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

template <class A>
concept RegistrableAction = std::derived_from<A, AppIntent> && std::default_initializable<A> && requires {
    { A::typeName } -> std::convertible_to<std::string_view>;
};

// The actions (and the option enumerations published without a parameter)
// that a process offers. The application and the front end fill one at
// start-up from the one list of actions.
class ActionRegistry {
public:
    template <RegistrableAction A>
    void add() {
        addFactory(std::string(A::typeName), [] { return std::unique_ptr<AppIntent>(std::make_unique<A>()); });
    }

    template <AppEnum E>
    void addEnum() {
        enumDescribers_.push_back([](TypeCatalog& catalog) { IntentValueTraits<E>::describeTypes(catalog); });
    }

    // Action names in registration order.
    std::vector<std::string> names() const;
    bool contains(std::string_view name) const;
    // A fresh instance of the named action; none for an unknown name.
    std::unique_ptr<AppIntent> make(std::string_view name) const;

    // Every action with its title, parameters (kinds, defaults, options and
    // their sections) and summary, plus the enumerations and entities they use.
    nlohmann::json describe() const;
    nlohmann::json describe(std::string_view name) const;

private:
    using Factory = std::function<std::unique_ptr<AppIntent>()>;
    void addFactory(std::string name, Factory factory);

    std::vector<std::pair<std::string, Factory>> actions_;
    std::vector<std::function<void(TypeCatalog&)>> enumDescribers_;
};

// The usage error's text for a parameter that the action named `name` does
// not have, offering the nearest of those it has.
std::string unknownParameterMessage(const AppIntent& action, std::string_view name, std::string_view parameter);

// Fills a fresh action, named `name`, from a JSON object of parameter values;
// parameters left out take their defaults. Unknown names and values of the
// wrong kind are usage errors.
std::expected<void, UsageError> fillAction(AppIntent& action, std::string_view name, const nlohmann::json& parameters);

// Makes the named action and fills it as `fillAction` does.
std::expected<std::unique_ptr<AppIntent>, UsageError> prepareAction(const ActionRegistry& registry,
                                                                      std::string_view name,
                                                                      const nlohmann::json& parameters);

// The needs-value error for the first required parameter still without a
// value, as the workflow tool asks for it before running the action.
std::optional<NeedsValueError> missingRequiredValue(const AppIntent& action);

// Checks that a filled action has its required values and performs it, with
// the user's answer to its confirmation request when the user was asked.
std::expected<IntentResult, ActionFailure> performAction(AppIntent& action, std::optional<bool> confirmation = std::nullopt);

// Prepares, checks and performs one action.
std::expected<IntentResult, ActionFailure> runAction(const ActionRegistry& registry, std::string_view name,
                                                     const nlohmann::json& parameters,
                                                     std::optional<bool> confirmation = std::nullopt);

} // namespace navorel
