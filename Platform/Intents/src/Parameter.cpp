/*
 * Describes parameters as JSON for the action descriptions: the enum settings become fixed names
 * and the common fields are written once here for every parameter type. The explicit
 * instantiations at the end provide the Parameter types built here for the other files.
 */
#include "Intents/Parameter.h"

namespace navorel {

namespace {

// The return after the switch is reached only for a value outside the listed enumerators and falls
// back to "default".
const char* keyboardTypeName(KeyboardType type) {
    switch (type) {
    case KeyboardType::defaultType: return "default";
    case KeyboardType::asciiCapable: return "asciiCapable";
    case KeyboardType::numbersAndPunctuation: return "numbersAndPunctuation";
    case KeyboardType::url: return "URL";
    case KeyboardType::numberPad: return "numberPad";
    case KeyboardType::emailAddress: return "emailAddress";
    case KeyboardType::decimalPad: return "decimalPad";
    }
    return "default";
}

const char* capitalizationName(CapitalizationType type) {
    switch (type) {
    case CapitalizationType::none: return "none";
    case CapitalizationType::words: return "words";
    case CapitalizationType::sentences: return "sentences";
    case CapitalizationType::allCharacters: return "allCharacters";
    }
    // An unlisted capitalisation falls back to "sentences", not to "none".
    return "sentences";
}

const char* connectionName(InputConnectionBehavior behavior) {
    switch (behavior) {
    case InputConnectionBehavior::defaultBehavior: return "default";
    case InputConnectionBehavior::never: return "never";
    case InputConnectionBehavior::connectToPreviousIntentResult: return "connectToPreviousIntentResult";
    }
    return "default";
}

const char* controlStyleName(ParameterControlStyle style) {
    switch (style) {
    case ParameterControlStyle::defaultStyle: return "default";
    case ParameterControlStyle::field: return "field";
    case ParameterControlStyle::stepper: return "stepper";
    case ParameterControlStyle::slider: return "slider";
    }
    return "default";
}

} // namespace

nlohmann::json InputOptions::toJSON() const {
    return {{"keyboardType", keyboardTypeName(keyboardType)},
            {"capitalizationType", capitalizationName(capitalizationType)},
            {"multiline", multiline},
            {"autocorrect", autocorrect},
            {"smartQuotes", smartQuotes},
            {"smartDashes", smartDashes}};
}

// Name, title and input connection are always written; every other member appears only when it is
// set or non-empty.
nlohmann::json ParameterBase::describeCommon() const {
    nlohmann::json out = {{"name", name_}, {"title", title_.toJSON()},
                          {"inputConnectionBehavior", connectionName(inputConnectionBehavior_)}};
    if (description_) out["description"] = description_->toJSON();
    if (requestValueDialog_) out["requestValueDialog"] = requestValueDialog_->toJSON();
    if (inputOptions_) out["inputOptions"] = inputOptions_->toJSON();
    if (!supportedTypeIdentifiers_.empty()) out["supportedTypeIdentifiers"] = supportedTypeIdentifiers_;
    // The default control style is left out instead of being written as "default".
    if (controlStyle_ != ParameterControlStyle::defaultStyle) out["controlStyle"] = controlStyleName(controlStyle_);
    // The range is written as a two-element array, lower bound first.
    if (inclusiveRange_) out["inclusiveRange"] = {inclusiveRange_->lowerBound, inclusiveRange_->upperBound};
    return out;
}

// Explicit instantiations for the bool, text, optional text and 64-bit integer parameter types.
template class Parameter<bool>;
template class Parameter<std::string>;
template class Parameter<std::optional<std::string>>;
template class Parameter<std::int64_t>;

} // namespace navorel
