#pragma once

#include "AppIntentsHelpers/NumericAppEnum.h"
#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// The pause after a menu item was selected or a key pressed; the raw value is
// the pause in seconds, so `doubleValue(option)` reads it.
enum class PostActionDelay { none, s0_2, s0_5, s1_0, s1_5, s2_0, s3_0, s4_0 };

template <>
struct AppEnumDefinition<PostActionDelay> {
    static constexpr std::string_view typeName = "PostActionDelay";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<PostActionDelay>>& allCases();
};

template <>
inline constexpr bool isDoubleAppEnum<PostActionDelay> = true;

} // namespace navorel
