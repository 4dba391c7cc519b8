#pragma once

#include "Intents/DisplayRepresentation.h"
#include "Intents/LocalizedText.h"
#include "Intents/OptionsProvider.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

class TypeCatalog;

// One stored field of an entity. Fields with a title are the entity's
// properties as the workflow tool shows them; every field travels in the
// entity's JSON form under its name.
template <class T>
struct EntityProperty {
    std::string name;
    std::optional<LocalizedText> title;
    std::function<nlohmann::json(const T&)> encode;
    std::function<std::expected<void, std::string>(T&, const nlohmann::json&)> decode;
    // Whether the field may be absent (or null) in the JSON form.
    bool isOptional = false;
    nlohmann::json kind;
    std::function<void(TypeCatalog&)> describeTypes;
};

// An entity is a C++ value type with a specialisation of this template:
//
//   template <> struct AppEntityDefinition<TargetContext> {
//       static constexpr std::string_view typeName = "TargetContext";
//       static LocalizedText typeDisplayRepresentation();
//       static std::string identifier(const TargetContext&);
//       static DisplayRepresentation displayRepresentation(const TargetContext&);
//       static const std::vector<EntityProperty<TargetContext>>& properties();
//       // Only entities that can be found again from an identifier:
//       static std::shared_ptr<const EntityQuery<TargetContext>> defaultQuery();
//       // Only entities without a default constructor: what decoding fills.
//       static TargetContext emptyValue();
//   };
//
// The fields are listed with `entityProperty(name, &Type::member, title)` or
// `entityProperty(name, &Type::getter, &Type::setter, title)`.
template <class T>
struct AppEntityDefinition;

template <class T>
concept AppEntity = requires(const T& value) {
    { AppEntityDefinition<T>::typeName } -> std::convertible_to<std::string_view>;
    { AppEntityDefinition<T>::typeDisplayRepresentation() } -> std::convertible_to<LocalizedText>;
    { AppEntityDefinition<T>::identifier(value) } -> std::convertible_to<std::string>;
    { AppEntityDefinition<T>::displayRepresentation(value) } -> std::convertible_to<DisplayRepresentation>;
    { AppEntityDefinition<T>::properties() } -> std::convertible_to<const std::vector<EntityProperty<T>>&>;
};

template <class T>
concept QueryableAppEntity = AppEntity<T> && requires {
    { AppEntityDefinition<T>::defaultQuery() } -> std::convertible_to<std::shared_ptr<const EntityQuery<T>>>;
};

} // namespace navorel
