#pragma once

#include "AppIntentsHelpers/NumericAppEnum.h"
#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// How long an action waits after it succeeded; the raw value is the pause in
// seconds, so `doubleValue(option)` reads it.
enum class PauseOption { p00, p05, p10, p15, p20, p25, p30, p35, p40 };

template <>
struct AppEnumDefinition<PauseOption> {
    static constexpr std::string_view typeName = "PauseOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<PauseOption>>& allCases();
};

template <>
inline constexpr bool isDoubleAppEnum<PauseOption> = true;

} // namespace navorel
