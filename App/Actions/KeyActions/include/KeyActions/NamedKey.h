#pragma once

#include "Intents/AppEntity.h"
#include "Intents/LocalizedText.h"
#include "Intents/OptionsProvider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// A key picked by its name rather than by a character it types, carried as
// its virtual key code (the code is also the identifier the workflow stores).
struct NamedKey {
    // A localised name, or a verbatim one shown the same in every language
    // (the function keys).
    using Name = LocalizedText;

    class Query;

    std::int64_t id = 0;
    std::int64_t keycode = 0;
    Name name;

    // The key of the table row with this code; none for codes not in it.
    static std::optional<NamedKey> withKeycode(std::int64_t keycode);

    friend bool operator==(const NamedKey&, const NamedKey&) = default;
};

struct NamedKeyItem {
    NamedKey::Name name;
    std::int64_t keycode;
};

struct NamedKeySection {
    LocalizedText label;
    std::vector<NamedKeyItem> items;
};

// The 59 named keys in their six sections, in picker order.
const std::vector<NamedKeySection>& namedKeySections();

// Finds keys again from stored identifiers, in table order, each once;
// identifiers of no key are dropped. Text searches find nothing. It
// suggests every key, in picker order: a mistyped key is answered with the
// nearest of them.
class NamedKey::Query final : public EntityQuery<NamedKey> {
public:
    std::vector<NamedKey> entitiesFor(const std::vector<std::string>& identifiers) const override;
    std::vector<NamedKey> suggestedEntities() const override;
};

// The sectioned picker of the key action's key parameter; names no default.
class NamedKeyProvider final : public DynamicOptionsProvider<NamedKey> {
public:
    IntentItemCollection<NamedKey> results() const override;
};

template <>
struct AppEntityDefinition<NamedKey> {
    static constexpr std::string_view typeName = "NamedKey";
    static LocalizedText typeDisplayRepresentation();
    static std::string identifier(const NamedKey& key) { return std::to_string(key.id); }
    static DisplayRepresentation displayRepresentation(const NamedKey& key) { return {key.name}; }
    static const std::vector<EntityProperty<NamedKey>>& properties();
    static std::shared_ptr<const EntityQuery<NamedKey>> defaultQuery();
};

} // namespace navorel
