#pragma once

#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// Which tab a tab or page action works on.
enum class TabSelectionOption { frontTab, specificTab };

template <>
struct AppEnumDefinition<TabSelectionOption> {
    static constexpr std::string_view typeName = "TabSelectionOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<TabSelectionOption>>& allCases();
};

} // namespace navorel
