/*
 * Builds action summaries from parameter objects and writes them as JSON, resolving each sentence
 * through the localisation catalogue. A switch writes its cases and default by calling toJSON on
 * the nested summaries, so trees of any depth are written depth first.
 */
#include "Intents/ParameterSummary.h"

#include "Localization/Localization.h"

namespace navorel {

// With literal "intent.Sample.parameterSummary.selection.specific " and parameters selection and
// tab, the key is that literal followed by "${selection} ${tab}"; with no parameters the key is
// the bare literal.
std::string ParameterSummary::Sentence::key() const {
    std::string out = literal;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) out += ' ';
        out += "${" + parameters[i] + "}";
    }
    return out;
}

ParameterSummary ParameterSummary::sentence(std::string literal, std::string englishDefault,
                                            std::vector<const ParameterBase*> shown,
                                            std::vector<const ParameterBase*> others, std::string comment) {
    // Only parameter names are kept, so the summary holds no pointers to the parameters passed in.
    Sentence sentence{std::move(literal), std::move(englishDefault), std::move(comment), {}, {}};
    for (const auto* parameter : shown) sentence.parameters.push_back(parameter->name());
    for (const auto* parameter : others) sentence.otherParameters.push_back(parameter->name());
    return ParameterSummary(std::move(sentence));
}

ParameterSummary ParameterSummary::switchOn(const ParameterBase& parameter, std::vector<Case> cases,
                                            ParameterSummary defaultCase) {
    return ParameterSummary(
        Switch{parameter.name(), std::move(cases), std::make_shared<const ParameterSummary>(std::move(defaultCase))});
}

nlohmann::json ParameterSummary::toJSON() const {
    if (const auto* sentence = std::get_if<Sentence>(&body_)) {
        const auto key = sentence->key();
        // The full key, with its "${name}" markers, is what the catalogue looks up, and the
        // English default is used when no translation exists.
        return {{"key", key},
                {"text", localized(key, sentence->englishDefault, sentence->comment)},
                {"parameters", sentence->parameters},
                {"otherParameters", sentence->otherParameters}};
    }
    const auto& switching = std::get<Switch>(body_);
    nlohmann::json cases = nlohmann::json::array();
    // Case values are written as already encoded JSON, in the order they were given.
    for (const auto& c : switching.cases) cases.push_back({{"value", c.value}, {"summary", c.summary->toJSON()}});
    return {{"switch", switching.parameter}, {"cases", std::move(cases)}, {"default", switching.defaultCase->toJSON()}};
}

} // namespace navorel
