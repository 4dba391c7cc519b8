#pragma once

#include "Intents/IntentError.h"
#include "Intents/IntentValue.h"
#include "Intents/LocalizedText.h"
#include "Intents/OptionsProvider.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// Whether the workflow tool connects the previous action's result to the
// parameter on its own.
enum class InputConnectionBehavior { defaultBehavior, never, connectToPreviousIntentResult };

enum class KeyboardType { defaultType, asciiCapable, numbersAndPunctuation, url, numberPad, emailAddress, decimalPad };
enum class CapitalizationType { none, words, sentences, allCharacters };

// How the workflow tool lets the user set a number.
enum class ParameterControlStyle { defaultStyle, field, stepper, slider };

// The smallest and largest number the workflow tool offers, both included.
struct InclusiveRange {
    std::int64_t lowerBound = 0;
    std::int64_t upperBound = 0;
};

// How the workflow tool lets the user type a text parameter.
struct InputOptions {
    KeyboardType keyboardType = KeyboardType::defaultType;
    CapitalizationType capitalizationType = CapitalizationType::sentences;
    bool multiline = true;
    bool autocorrect = true;
    bool smartQuotes = true;
    bool smartDashes = true;

    nlohmann::json toJSON() const;
};

namespace intents_detail {
template <class T>
struct Unwrapped {
    using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
    using type = T;
};
} // namespace intents_detail

// What declares a parameter: `Parameter<std::string> newURL{{.name = "newURL", .title = {...}}};`
// The fields follow the order in which designated initialisers must name them.
// A parameter of type std::optional<T> is optional; any other is required.
template <class T>
struct ParameterDefinition {
    using Value = typename intents_detail::Unwrapped<T>::type;

    std::string name;
    LocalizedText title;
    std::optional<LocalizedText> description;
    std::optional<Value> defaultValue;
    std::optional<LocalizedText> requestValueDialog;
    std::optional<InputOptions> inputOptions;
    // The values offered; an option enumeration offers all its cases when empty.
    std::vector<Value> supportedValues;
    std::shared_ptr<const DynamicOptionsProvider<Value>> optionsProvider;
    InputConnectionBehavior inputConnectionBehavior = InputConnectionBehavior::defaultBehavior;
    // File parameters: the type identifiers accepted; any when empty.
    std::vector<std::string> supportedTypeIdentifiers;
    // Number parameters: the control and the range offered. The workflow tool
    // offers them; values that arrive otherwise are not checked against them.
    ParameterControlStyle controlStyle = ParameterControlStyle::defaultStyle;
    std::optional<InclusiveRange> inclusiveRange;
    // Why a value given is asked for again, where the action's question alone
    // ("What is the URL?") does not tell a caller who cannot be asked; none
    // for a value that is not refused for a reason of its own.
    std::function<std::optional<std::string>(const Value&)> refusalReason;
    // A browser parameter that names any installed program as well, running or
    // not, for the actions that work on every program's menus and keys.
    bool takesAnyProgram = false;
};

// A parameter as the framework sees it, whatever its type.
class ParameterBase {
public:
    virtual ~ParameterBase() = default;

    const std::string& name() const { return name_; }
    const LocalizedText& title() const { return title_; }
    const std::optional<LocalizedText>& requestValueDialog() const { return requestValueDialog_; }

    virtual bool isOptional() const = 0;
    virtual bool hasValue() const = 0;
    // Sets the value from its JSON form; null clears it.
    virtual std::expected<void, std::string> setValueJSON(const nlohmann::json& json) = 0;
    // The value's JSON form; null without a value.
    virtual nlohmann::json valueJSON() const = 0;
    // Fills an unset parameter from its default, or from its options
    // provider's default result. Answers whether it has a value now.
    virtual bool applyDefault() = 0;
    // The kind as descriptions give it; `valueKind` is the same, typed.
    virtual nlohmann::json kind() const = 0;
    virtual ValueKind valueKind() const = 0;
    // Whether the parameter offers choices (dynamic options or supported values).
    virtual bool hasOptions() const = 0;
    // {"sections": [{"title": ..., "items": [{"value": ..., "title": ...}]}], "default": ...}
    virtual nlohmann::json optionsJSON() const = 0;
    // The JSON forms of the values offered, in the order offered.
    virtual std::vector<nlohmann::json> optionValues() const = 0;
    virtual nlohmann::json describe(TypeCatalog& catalog) const = 0;
    // Why the value the parameter holds was refused, when its declaration
    // says; none without a value.
    virtual std::optional<std::string> refusalReason() const = 0;
    bool takesAnyProgram() const { return takesAnyProgram_; }

    // The framework's needs-value error for this parameter. Without a dialog
    // of the action's own the parameter's request dialog is shown.
    NeedsValueError needsValueError(std::optional<LocalizedText> dialog = std::nullopt) const {
        return NeedsValueError{name_, dialog ? std::move(dialog) : requestValueDialog_};
    }

protected:
    std::string name_;
    LocalizedText title_;
    std::optional<LocalizedText> description_;
    std::optional<LocalizedText> requestValueDialog_;
    std::optional<InputOptions> inputOptions_;
    InputConnectionBehavior inputConnectionBehavior_ = InputConnectionBehavior::defaultBehavior;
    std::vector<std::string> supportedTypeIdentifiers_;
    ParameterControlStyle controlStyle_ = ParameterControlStyle::defaultStyle;
    std::optional<InclusiveRange> inclusiveRange_;
    bool takesAnyProgram_ = false;

    nlohmann::json describeCommon() const;
};

template <class T>
    requires IntentValue<typename intents_detail::Unwrapped<T>::type>
class Parameter final : public ParameterBase {
public:
    using Value = typename intents_detail::Unwrapped<T>::type;
    using Traits = IntentValueTraits<Value>;
    static constexpr bool optional = intents_detail::isOptional<T>;

    explicit Parameter(ParameterDefinition<T> definition)
        : defaultValue_(std::move(definition.defaultValue)),
          supportedValues_(std::move(definition.supportedValues)),
          optionsProvider_(std::move(definition.optionsProvider)),
          refusalReason_(std::move(definition.refusalReason)) {
        name_ = std::move(definition.name);
        title_ = std::move(definition.title);
        description_ = std::move(definition.description);
        requestValueDialog_ = std::move(definition.requestValueDialog);
        inputOptions_ = std::move(definition.inputOptions);
        inputConnectionBehavior_ = definition.inputConnectionBehavior;
        supportedTypeIdentifiers_ = std::move(definition.supportedTypeIdentifiers);
        controlStyle_ = definition.controlStyle;
        inclusiveRange_ = definition.inclusiveRange;
        takesAnyProgram_ = definition.takesAnyProgram;
        if constexpr (AppEnum<Value>) {
            if (supportedValues_.empty()) supportedValues_ = appEnumAllValues<Value>();
        }
    }

    // A required parameter answers its value (the framework has filled it
    // before `perform`); an optional one answers the optional.
    decltype(auto) value() const {
        if constexpr (optional) return (value_);
        else return value_.value();
    }
    void set(Value value) { value_ = std::move(value); }
    void set(std::optional<Value> value) requires optional { value_ = std::move(value); }

    bool isOptional() const override { return optional; }
    bool hasValue() const override { return value_.has_value(); }

    std::expected<void, std::string> setValueJSON(const nlohmann::json& json) override {
        if (json.is_null()) {
            value_.reset();
            return {};
        }
        auto decoded = Traits::decode(json);
        if (!decoded) return std::unexpected(decoded.error());
        if constexpr (std::equality_comparable<Value>) {
            if (!supportedValues_.empty() && std::ranges::find(supportedValues_, *decoded) == supportedValues_.end()) {
                return std::unexpected(json.dump() + " is not offered");
            }
        }
        if constexpr (std::same_as<Value, IntentFile>) {
            const auto& accepted = supportedTypeIdentifiers_;
            if (!accepted.empty() && std::ranges::find(accepted, decoded->typeIdentifier) == accepted.end()) {
                return std::unexpected("a file of type " + decoded->typeIdentifier + " is not accepted");
            }
        }
        value_ = std::move(*decoded);
        return {};
    }

    nlohmann::json valueJSON() const override { return value_ ? Traits::encode(*value_) : nlohmann::json(nullptr); }

    bool applyDefault() override {
        if (value_) return true;
        if (defaultValue_) value_ = defaultValue_;
        else if (optionsProvider_) value_ = optionsProvider_->defaultResult();
        return value_.has_value();
    }

    nlohmann::json kind() const override { return Traits::kind(); }
    ValueKind valueKind() const override { return Traits::valueKind(); }

    std::optional<std::string> refusalReason() const override {
        if (!value_ || !refusalReason_) return std::nullopt;
        return refusalReason_(*value_);
    }

    bool hasOptions() const override { return optionsProvider_ || !supportedValues_.empty(); }

    nlohmann::json optionsJSON() const override {
        nlohmann::json sections = nlohmann::json::array();
        nlohmann::json out;
        if (optionsProvider_) {
            const auto collection = optionsProvider_->results();
            for (const auto& section : collection.sections) {
                nlohmann::json items = nlohmann::json::array();
                for (const auto& item : section.items) {
                    items.push_back({{"value", Traits::encode(item.value)},
                                     {"title", item.display ? item.display->title.resolved() : displayTitle(item.value)}});
                }
                sections.push_back({{"title", section.title ? section.title->toJSON() : nlohmann::json(nullptr)},
                                    {"items", std::move(items)}});
            }
            out["sections"] = std::move(sections);
            if (collection.promptLabel) out["promptLabel"] = collection.promptLabel->toJSON();
            auto byDefault = optionsProvider_->defaultResult();
            out["default"] = byDefault ? Traits::encode(*byDefault) : nlohmann::json(nullptr);
            return out;
        }
        if (supportedValues_.empty()) return nullptr;
        nlohmann::json items = nlohmann::json::array();
        for (const auto& value : supportedValues_) {
            items.push_back({{"value", Traits::encode(value)}, {"title", displayTitle(value)}});
        }
        sections.push_back({{"title", nullptr}, {"items", std::move(items)}});
        out["sections"] = std::move(sections);
        out["default"] = defaultValue_ ? Traits::encode(*defaultValue_) : nlohmann::json(nullptr);
        return out;
    }

    std::vector<nlohmann::json> optionValues() const override {
        std::vector<nlohmann::json> values;
        if (optionsProvider_) {
            for (const auto& section : optionsProvider_->results().sections) {
                for (const auto& item : section.items) values.push_back(Traits::encode(item.value));
            }
            return values;
        }
        for (const auto& value : supportedValues_) values.push_back(Traits::encode(value));
        return values;
    }

    nlohmann::json describe(TypeCatalog& catalog) const override {
        Traits::describeTypes(catalog);
        nlohmann::json out = describeCommon();
        out.update(Traits::kind());
        out["optional"] = optional;
        if (defaultValue_) out["default"] = Traits::encode(*defaultValue_);
        else if (optionsProvider_) {
            if (auto byDefault = optionsProvider_->defaultResult()) out["default"] = Traits::encode(*byDefault);
        }
        out["dynamicOptions"] = optionsProvider_ != nullptr;
        if (hasOptions()) out["options"] = optionsJSON();
        return out;
    }

private:
    static std::string displayTitle(const Value& value) {
        if constexpr (AppEnum<Value>) return appEnumCase(value).display.title.resolved();
        else if constexpr (AppEntity<Value>) return AppEntityDefinition<Value>::displayRepresentation(value).title.resolved();
        else if constexpr (std::same_as<Value, std::string>) return value;
        else return Traits::encode(value).dump();
    }

    std::optional<Value> value_;
    std::optional<Value> defaultValue_;
    std::vector<Value> supportedValues_;
    std::shared_ptr<const DynamicOptionsProvider<Value>> optionsProvider_;
    std::function<std::optional<std::string>(const Value&)> refusalReason_;
};

// The parameter classes that many actions have, compiled once in Parameter.cpp
// rather than again in every action's source.
extern template class Parameter<bool>;
extern template class Parameter<std::string>;
extern template class Parameter<std::optional<std::string>>;
extern template class Parameter<std::int64_t>;

} // namespace navorel
