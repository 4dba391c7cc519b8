#pragma once

#include "Intents/IntentValue.h"
#include "Intents/Parameter.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace navorel {

// How an action reads in a workflow: a sentence that shows some parameters
// inline, or a switch on a parameter's value (nested as deep as needed) with
// a default case.
//
// A sentence's literal is its localisation key stem ("intent.CloseTab.parameterSummary
// .tabSelection.specificTab "); the catalogue key appends the shown parameters
// as "${name}" joined by blanks, and the English wording places the same
// "${name}" markers where the values go.
class ParameterSummary {
public:
    struct Sentence {
        std::string literal;
        std::string englishDefault;
        std::string comment;
        std::vector<std::string> parameters;
        std::vector<std::string> otherParameters;

        std::string key() const;
    };
    struct Case {
        nlohmann::json value;
        std::shared_ptr<const ParameterSummary> summary;
    };
    struct Switch {
        std::string parameter;
        std::vector<Case> cases;
        std::shared_ptr<const ParameterSummary> defaultCase;
    };

    static ParameterSummary sentence(std::string literal, std::string englishDefault,
                                     std::vector<const ParameterBase*> shown = {},
                                     std::vector<const ParameterBase*> others = {}, std::string comment = {});

    template <class T>
    static Case whenValue(const T& value, ParameterSummary summary) {
        return Case{IntentValueTraits<T>::encode(value), std::make_shared<const ParameterSummary>(std::move(summary))};
    }

    static ParameterSummary switchOn(const ParameterBase& parameter, std::vector<Case> cases, ParameterSummary defaultCase);

    const std::variant<Sentence, Switch>& body() const { return body_; }

    // A sentence: {"key", "text", "parameters", "otherParameters"};
    // a switch: {"switch": parameter, "cases": [{"value", "summary"}], "default": summary}.
    nlohmann::json toJSON() const;

private:
    explicit ParameterSummary(std::variant<Sentence, Switch> body) : body_(std::move(body)) {}
    std::variant<Sentence, Switch> body_;
};

} // namespace navorel
