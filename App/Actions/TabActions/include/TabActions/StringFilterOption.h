#pragma once

#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// How a list action compares a tab's or window's text with the user's.
enum class StringFilterOption { ignore, contains, containsCaseSensitive, equals };

template <>
struct AppEnumDefinition<StringFilterOption> {
    static constexpr std::string_view typeName = "StringFilterOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<StringFilterOption>>& allCases();
};

// Whether `field` passes `filter` with the user's `filterText`, both taken as
// they are (untrimmed). Canonically equivalent texts compare equal ("é" as one
// code point or as "e" and a combining accent), matches never split a
// user-perceived character, letter case is folded by the locale-independent
// lower-case mapping, and an empty filter text is contained in nothing.
bool passesStringFilter(StringFilterOption filter, std::string_view field, std::string_view filterText);

} // namespace navorel
