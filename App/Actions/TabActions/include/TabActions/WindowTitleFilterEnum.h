#pragma once

#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// A window-title filter published with the actions; no parameter offers it,
// so it carries no filtering of its own.
enum class WindowTitleFilterEnum { noFiltering, isExactly, contains, beginsWith, endsWith, regex };

template <>
struct AppEnumDefinition<WindowTitleFilterEnum> {
    static constexpr std::string_view typeName = "WindowTitleFilterEnum";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<WindowTitleFilterEnum>>& allCases();
};

} // namespace navorel
