/*
 * Gives each C++ type that an action parameter, result or entity field can hold its JSON form, its
 * described kind, and the catalog entries for any option enumerations and entity types it refers
 * to. Text, booleans, 64-bit integers, doubles, files, option enumerations and entities have their
 * own traits, while std::optional and std::vector wrap their element's traits. The IntentValue
 * concept checks that a type has all five trait functions. entityProperty builds an entity's
 * property records, whose closures call back into these traits, so an entity's encoding, decoding
 * and description recurse through its fields. Decode errors are texts that name what was expected
 * and show a shortened preview of what arrived.
 */
#pragma once

#include "BoundedJSON/BoundedJSON.h"
#include "Intents/AppEntity.h"
#include "Intents/AppEnum.h"
#include "Intents/IntentFile.h"
#include "Intents/NearestNames.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace navorel {

// The option enumerations and entity types that a set of actions refers to,
// each described once.
class TypeCatalog {
public:
    // False when the type was described already.
    bool addEnum(const std::string& name, nlohmann::json description);
    bool addEntity(const std::string& name, nlohmann::json description);
    // Entity describeTypes checks this before describing a type, so an entity whose properties
    // lead back to its own type ends the recursion instead of looping.
    bool hasEntity(const std::string& name) const { return entities_.contains(name); }

    const nlohmann::json& enums() const { return enums_; }
    const nlohmann::json& entities() const { return entities_; }

private:
    // Both are JSON objects keyed by type name; enums() and entities() hand them out whole.
    nlohmann::json enums_ = nlohmann::json::object();
    nlohmann::json entities_ = nlohmann::json::object();
};

// What a parameter takes, as the code that reads values from a command line or
// finds entities by identifier tells kinds apart.
enum class ParameterKind { text, boolean, integer, number, file, enumeration, entity, list };

// A kind with the name of its option enumeration or entity type (empty for
// the others). Its JSON form is how descriptions name it: {"kind": "entity",
// "type": "BrowserTabEntity"}.
struct ValueKind {
    // typeName stays empty for every kind other than enumeration and entity.
    ParameterKind kind = ParameterKind::text;
    std::string typeName;

    nlohmann::json toJSON() const;
};

// How a value of one kind travels as JSON, and how its kind is described.
//   static ValueKind valueKind();
//   static nlohmann::json kind();
//   static nlohmann::json encode(const T&);
//   static std::expected<T, std::string> decode(const nlohmann::json&);
//   static void describeTypes(TypeCatalog&);
template <class T>
struct IntentValueTraits;

namespace intents_detail {
// A shortened rendering (via jsonPreview, given 60) so that a large wrong value does not flood an
// error message.
inline std::string describeJSON(const nlohmann::json& json) { return jsonPreview(json, 60); }
// entityProperty reads this to mark fields of std::optional type as ones that may be missing from
// an entity's JSON.
template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;
} // namespace intents_detail

template <>
struct IntentValueTraits<std::string> {
    static ValueKind valueKind() { return {ParameterKind::text}; }
    static nlohmann::json kind() { return valueKind().toJSON(); }
    static nlohmann::json encode(const std::string& value) { return value; }
    static std::expected<std::string, std::string> decode(const nlohmann::json& json) {
        if (!json.is_string()) return std::unexpected("expected a text, got " + intents_detail::describeJSON(json));
        return json.get<std::string>();
    }
    static void describeTypes(TypeCatalog&) {}
};

template <>
struct IntentValueTraits<bool> {
    static ValueKind valueKind() { return {ParameterKind::boolean}; }
    static nlohmann::json kind() { return valueKind().toJSON(); }
    static nlohmann::json encode(bool value) { return value; }
    static std::expected<bool, std::string> decode(const nlohmann::json& json) {
        if (!json.is_boolean()) return std::unexpected("expected true or false, got " + intents_detail::describeJSON(json));
        return json.get<bool>();
    }
    static void describeTypes(TypeCatalog&) {}
};

template <>
struct IntentValueTraits<std::int64_t> {
    static ValueKind valueKind() { return {ParameterKind::integer}; }
    static nlohmann::json kind() { return valueKind().toJSON(); }
    static nlohmann::json encode(std::int64_t value) { return value; }
    static std::expected<std::int64_t, std::string> decode(const nlohmann::json& json) {
        // Runs before the integer test because nlohmann::json stores a large positive number as
        // unsigned, and is_number_integer is true for it too; for example 9223372036854775808
        // would otherwise reach get<int64_t> and wrap. Smaller unsigned values such as 5 pass on.
        if (json.is_number_unsigned() && json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::unexpected("the integer " + json.dump() + " is too large");
        }
        // A float such as 1.5 fails here, because is_number_integer is false for floating-point
        // JSON.
        if (!json.is_number_integer()) return std::unexpected("expected an integer, got " + intents_detail::describeJSON(json));
        return json.get<std::int64_t>();
    }
    static void describeTypes(TypeCatalog&) {}
};

template <>
struct IntentValueTraits<double> {
    static ValueKind valueKind() { return {ParameterKind::number}; }
    static nlohmann::json kind() { return valueKind().toJSON(); }
    static nlohmann::json encode(double value) { return value; }
    static std::expected<double, std::string> decode(const nlohmann::json& json) {
        // Any JSON number is taken, so the integer 3 decodes as 3.0.
        if (!json.is_number()) return std::unexpected("expected a number, got " + intents_detail::describeJSON(json));
        return json.get<double>();
    }
    static void describeTypes(TypeCatalog&) {}
};

template <>
struct IntentValueTraits<IntentFile> {
    static ValueKind valueKind() { return {ParameterKind::file}; }
    static nlohmann::json kind() { return valueKind().toJSON(); }
    static nlohmann::json encode(const IntentFile& value) { return value.toJSON(); }
    static std::expected<IntentFile, std::string> decode(const nlohmann::json& json) { return IntentFile::fromJSON(json); }
    static void describeTypes(TypeCatalog&) {}
};

template <AppEnum E>
struct IntentValueTraits<E> {
    using Definition = AppEnumDefinition<E>;
    static ValueKind valueKind() { return {ParameterKind::enumeration, std::string(Definition::typeName)}; }
    static nlohmann::json kind() { return valueKind().toJSON(); }
    // A case travels as its raw value string, and decode maps it back through appEnumFromRawValue.
    static nlohmann::json encode(E value) { return rawValue(value); }
    static std::expected<E, std::string> decode(const nlohmann::json& json) {
        if (!json.is_string()) {
            return std::unexpected("expected a raw value of " + std::string(Definition::typeName) + ", got " +
                                   intents_detail::describeJSON(json));
        }
        if (auto value = appEnumFromRawValue<E>(json.get<std::string>())) return *value;
        // For example, "sideways" for an enumeration without that raw value gives "\"sideways\" is
        // no case of" followed by the type name.
        return std::unexpected(json.dump() + " is no case of " + std::string(Definition::typeName));
    }
    // The subtitle key is written only when the case has a subtitle.
    static nlohmann::json caseJSON(const AppEnumCase<E>& c) {
        nlohmann::json out = {{"rawValue", c.rawValue}, {"title", c.display.title.toJSON()}};
        if (c.display.subtitle) out["subtitle"] = c.display.subtitle->toJSON();
        return out;
    }
    static void describeTypes(TypeCatalog& catalog) {
        nlohmann::json cases = nlohmann::json::array();
        for (const auto& c : Definition::allCases()) cases.push_back(caseJSON(c));
        // The result of addEnum is ignored, so several parameters of the same enumeration may each
        // describe it here.
        catalog.addEnum(std::string(Definition::typeName),
                        {{"typeDisplayRepresentation", Definition::typeDisplayRepresentation().toJSON()}, {"cases", cases}});
    }
};

template <AppEntity T>
struct IntentValueTraits<T> {
    using Definition = AppEntityDefinition<T>;
    static std::string typeName() { return std::string(Definition::typeName); }

    static ValueKind valueKind() { return {ParameterKind::entity, typeName()}; }
    static nlohmann::json kind() { return valueKind().toJSON(); }

    static nlohmann::json encode(const T& value) {
        // Keys are written in order: type, id, each property under its own name, then
        // displayTitle. A later key replaces an earlier key of the same name.
        nlohmann::json out = {{"type", typeName()}, {"id", Definition::identifier(value)}};
        for (const auto& property : Definition::properties()) out[property.name] = property.encode(value);
        out["displayTitle"] = Definition::displayRepresentation(value).title.resolved();
        return out;
    }

    // An entity comes back as the JSON object it was handed out as, or, for an
    // entity with a query, as its identifier alone.
    static std::expected<T, std::string> decode(const nlohmann::json& json) {
        // A bare string is an identifier. Only a queryable entity can resolve one; any other
        // entity type refuses it at compile-time choice.
        if (json.is_string()) {
            if constexpr (QueryableAppEntity<T>) {
                const auto identifier = json.get<std::string>();
                // The query is asked for this single identifier, and the first entity it returns
                // is taken.
                auto found = Definition::defaultQuery()->entitiesFor({identifier});
                if (found.empty()) {
                    return std::unexpected("no " + typeName() + " has the identifier " + json.dump() +
                                           nearestSuggested(identifier));
                }
                return std::move(found.front());
            } else {
                return std::unexpected("a " + typeName() + " is passed as the JSON object it was returned as");
            }
        }
        if (!json.is_object()) return std::unexpected("expected a " + typeName() + ", got " + intents_detail::describeJSON(json));
        // A missing "type" key is accepted. If the key is present, it must equal this type's name.
        if (auto type = json.find("type"); type != json.end() && *type != typeName()) {
            return std::unexpected("expected a " + typeName() + ", got a " + type->dump());
        }
        // The entity starts from emptyValue, and each property present in the JSON is then decoded
        // into it.
        T value = emptyValue();
        for (const auto& property : Definition::properties()) {
            auto field = json.find(property.name);
            // A missing or null field is skipped for an optional property, which keeps the value
            // emptyValue gave it. For a required property it is an error.
            if (field == json.end() || field->is_null()) {
                if (property.isOptional) continue;
                return std::unexpected("a " + typeName() + " needs \"" + property.name + "\"");
            }
            // Errors carry a path prefix, for example "BrowserTabEntity.url: expected a text, got
            // 5"; nested entities chain their prefixes.
            if (auto decoded = property.decode(value, *field); !decoded) {
                return std::unexpected(typeName() + "." + property.name + ": " + decoded.error());
            }
        }
        return value;
    }

    // Of the entities the query suggests (a picker's choices), those nearest
    // to an identifier that none has, by identifier or title.
    static std::string nearestSuggested(const std::string& identifier) {
        // The query's suggested entities are the candidates, each paired with its resolved title.
        // The result is empty text when none is near enough.
        std::vector<NamedChoice> choices;
        for (const auto& entity : Definition::defaultQuery()->suggestedEntities()) {
            choices.push_back({std::string(Definition::identifier(entity)),
                               Definition::displayRepresentation(entity).title.resolved()});
        }
        return nearestChoicesText(nearestChoices(identifier, choices));
    }

    // The value that decoding fills field by field.
    static T emptyValue() {
        // A definition's own emptyValue is used when it provides one. Otherwise T is
        // value-initialised, which requires T{} to compile.
        if constexpr (requires { { Definition::emptyValue() } -> std::convertible_to<T>; }) return Definition::emptyValue();
        else return T{};
    }

    static void describeTypes(TypeCatalog& catalog) {
        // Also returns early on a repeat call, so each entity type's properties are walked at most
        // once per catalog.
        if (catalog.hasEntity(typeName())) return;
        nlohmann::json properties = nlohmann::json::array();
        for (const auto& property : Definition::properties()) {
            nlohmann::json entry = {{"name", property.name}, {"optional", property.isOptional}};
            // The property's kind keys are merged into the entry; for a std::optional field, the
            // kind's "optional": true agrees with isOptional.
            entry.update(property.kind);
            if (property.title) entry["title"] = property.title->toJSON();
            properties.push_back(std::move(entry));
        }
        // The entity is added before its properties are walked, so a property referring back to
        // this type meets the guard above.
        catalog.addEntity(typeName(), {{"typeDisplayRepresentation", Definition::typeDisplayRepresentation().toJSON()},
                                       {"properties", properties},
                                       {"queryable", QueryableAppEntity<T>}});
        for (const auto& property : Definition::properties()) {
            // describeTypes is a std::function and may be empty in a property built without
            // entityProperty, hence the check.
            if (property.describeTypes) property.describeTypes(catalog);
        }
    }
};

template <class U>
struct IntentValueTraits<std::optional<U>> {
    // The typed kind is the inner one. Optionality shows only in the JSON kind and in decoding
    // null.
    static ValueKind valueKind() { return IntentValueTraits<U>::valueKind(); }
    static nlohmann::json kind() {
        auto out = IntentValueTraits<U>::kind();
        out["optional"] = true;
        return out;
    }
    static nlohmann::json encode(const std::optional<U>& value) {
        return value ? IntentValueTraits<U>::encode(*value) : nlohmann::json(nullptr);
    }
    static std::expected<std::optional<U>, std::string> decode(const nlohmann::json& json) {
        // Only null means none. Any other value must decode as U, so a wrong value is reported
        // rather than treated as absent.
        if (json.is_null()) return std::optional<U>();
        auto value = IntentValueTraits<U>::decode(json);
        if (!value) return std::unexpected(value.error());
        return std::optional<U>(std::move(*value));
    }
    static void describeTypes(TypeCatalog& catalog) { IntentValueTraits<U>::describeTypes(catalog); }
};

template <class U>
struct IntentValueTraits<std::vector<U>> {
    // A list's ValueKind carries no element type; the element's kind appears only under "element"
    // in the JSON kind.
    static ValueKind valueKind() { return {ParameterKind::list}; }
    static nlohmann::json kind() {
        auto out = valueKind().toJSON();
        out["element"] = IntentValueTraits<U>::kind();
        return out;
    }
    static nlohmann::json encode(const std::vector<U>& values) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& value : values) out.push_back(IntentValueTraits<U>::encode(value));
        return out;
    }
    static std::expected<std::vector<U>, std::string> decode(const nlohmann::json& json) {
        if (!json.is_array()) return std::unexpected("expected a list, got " + intents_detail::describeJSON(json));
        std::vector<U> out;
        out.reserve(json.size());
        // Decoding stops at the first bad element and names its index, for example "item 2:
        // expected a text, got 5".
        for (std::size_t i = 0; i < json.size(); ++i) {
            auto value = IntentValueTraits<U>::decode(json[i]);
            if (!value) return std::unexpected("item " + std::to_string(i) + ": " + value.error());
            out.push_back(std::move(*value));
        }
        return out;
    }
    static void describeTypes(TypeCatalog& catalog) { IntentValueTraits<U>::describeTypes(catalog); }
};

// IntentResult::result and Parameter accept only types that satisfy this concept.
template <class T>
concept IntentValue = requires(const T& value, const nlohmann::json& json, TypeCatalog& catalog) {
    { IntentValueTraits<T>::valueKind() } -> std::same_as<ValueKind>;
    { IntentValueTraits<T>::kind() } -> std::convertible_to<nlohmann::json>;
    { IntentValueTraits<T>::encode(value) } -> std::convertible_to<nlohmann::json>;
    { IntentValueTraits<T>::decode(json) } -> std::same_as<std::expected<T, std::string>>;
    // describeTypes only has to be callable with a catalog; its return type is not checked.
    IntentValueTraits<T>::describeTypes(catalog);
};

// A field of an entity, for the entity's property list: a data member...
template <class T, class M>
    requires(!std::is_function_v<M>)
EntityProperty<T> entityProperty(std::string name, M T::*member, std::optional<LocalizedText> title = std::nullopt) {
    // Turns a pointer to a data member into the getter and setter the other overload takes. The
    // constraint sends pointers to member functions to that overload instead.
    return entityProperty<T>(
        std::move(name), [member](const T& value) -> const M& { return value.*member; },
        [member](T& value, M field) { value.*member = std::move(field); }, std::move(title));
}

// ...or a getter and a setter (member functions or callables).
template <class T, class Getter, class Setter>
    requires std::invocable<const Getter&, const T&>
EntityProperty<T> entityProperty(std::string name, Getter getter, Setter setter,
                                 std::optional<LocalizedText> title = std::nullopt) {
    using M = std::remove_cvref_t<std::invoke_result_t<const Getter&, const T&>>;
    EntityProperty<T> property;
    property.name = std::move(name);
    property.title = std::move(title);
    // The getter is captured by copy and called through std::invoke, so member function pointers
    // work as well as lambdas.
    property.encode = [getter](const T& value) { return IntentValueTraits<M>::encode(std::invoke(getter, value)); };
    property.decode = [setter](T& value, const nlohmann::json& json) -> std::expected<void, std::string> {
        auto decoded = IntentValueTraits<M>::decode(json);
        if (!decoded) return std::unexpected(decoded.error());
        // The entity is changed only after decoding succeeds, so a failed field leaves it as it
        // was.
        std::invoke(setter, value, std::move(*decoded));
        return {};
    };
    // Whether a field may be missing follows from the getter's result type after references and
    // const are removed.
    property.isOptional = intents_detail::isOptional<M>;
    property.kind = IntentValueTraits<M>::kind();
    // This lets an entity's description pull the enumerations and entity types of its fields into
    // the same catalog.
    property.describeTypes = [](TypeCatalog& catalog) { IntentValueTraits<M>::describeTypes(catalog); };
    return property;
}

} // namespace navorel
