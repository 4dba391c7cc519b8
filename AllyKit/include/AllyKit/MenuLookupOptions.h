#pragma once

#include "AllyKit/StringMatcher.h"
#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// The four choices the menu actions offer: how the item is named (with or
// without a reference to an earlier found item), how a title is matched, and
// what a failed lookup does. Each is stored by its case name.

enum class MenuItemFullSelection { title, path, segmentedPath, reference };
enum class MenuItemBasicsSelection { title, path, segmentedPath };
enum class StringFilterEnum { isExactly, contains, beginsWith, endsWith, regex };
enum class ErrorHandlingSelection { raiseError, returnNothing };

// The matching mode in the same position.
StringMatcher stringMatcher(StringFilterEnum filter);

template <>
struct AppEnumDefinition<MenuItemFullSelection> {
    static constexpr std::string_view typeName = "MenuItemFullSelection";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<MenuItemFullSelection>>& allCases();
};

template <>
struct AppEnumDefinition<MenuItemBasicsSelection> {
    static constexpr std::string_view typeName = "MenuItemBasicsSelection";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<MenuItemBasicsSelection>>& allCases();
};

template <>
struct AppEnumDefinition<StringFilterEnum> {
    static constexpr std::string_view typeName = "StringFilterEnum";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<StringFilterEnum>>& allCases();
};

template <>
struct AppEnumDefinition<ErrorHandlingSelection> {
    static constexpr std::string_view typeName = "ErrorHandlingSelection";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<ErrorHandlingSelection>>& allCases();
};

} // namespace navorel
