#pragma once

#include "Intents/DisplayRepresentation.h"
#include "Intents/LocalizedText.h"

#include <optional>
#include <string>
#include <vector>

namespace navorel {

// One choice of a picker; without a display of its own it is shown as its
// value shows itself.
template <class T>
struct IntentItem {
    T value;
    std::optional<DisplayRepresentation> display;
};

template <class T>
struct IntentItemSection {
    std::optional<LocalizedText> title;
    std::vector<IntentItem<T>> items;
};

template <class T>
struct IntentItemCollection {
    std::vector<IntentItemSection<T>> sections;
    std::optional<LocalizedText> promptLabel;
    bool usesIndexedCollation = false;
};

// The dynamic choices of a parameter, computed when the workflow tool asks.
// The default result fills the parameter when the user leaves it untouched.
template <class T>
class DynamicOptionsProvider {
public:
    virtual ~DynamicOptionsProvider() = default;
    virtual IntentItemCollection<T> results() const = 0;
    virtual std::optional<T> defaultResult() const { return std::nullopt; }
};

// Finds entities again from the identifiers that the workflow tool stored.
template <class T>
class EntityQuery {
public:
    virtual ~EntityQuery() = default;
    virtual std::vector<T> entitiesFor(const std::vector<std::string>& identifiers) const = 0;
    virtual std::vector<T> entitiesMatching(const std::string& /*text*/) const { return {}; }
    virtual std::vector<T> suggestedEntities() const { return {}; }
};

} // namespace navorel
