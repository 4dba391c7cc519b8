#pragma once

#include "AppIntentsHelpers/NumericAppEnum.h"
#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// The pause after each typed character; the raw value is the pause in
// seconds, so `doubleValue(option)` reads it.
enum class TypingDelay { none, s0_01, s0_02, s0_05, s0_10, s0_15, s0_20, s0_30, s0_40 };

template <>
struct AppEnumDefinition<TypingDelay> {
    static constexpr std::string_view typeName = "TypingDelay";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<TypingDelay>>& allCases();
};

template <>
inline constexpr bool isDoubleAppEnum<TypingDelay> = true;

} // namespace navorel
