#pragma once

#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// Whether the modifier switches of a key action apply.
enum class KeyboardModifiersStatus { enabled, disabled };

template <>
struct AppEnumDefinition<KeyboardModifiersStatus> {
    static constexpr std::string_view typeName = "KeyboardModifiersStatus";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<KeyboardModifiersStatus>>& allCases();
};

} // namespace navorel
