#include "AllyKit/MenuLookupOptions.h"

#include "Intents/OptionTexts.h"

#include <string>

namespace navorel {

namespace {

std::string caseComment(std::string_view display, std::string_view group, std::string_view caseWords) {
    return "Option for choosing " + std::string(display) + " as the " + std::string(group) + " setting (" +
           std::string(caseWords) + ").";
}

template <class E>
AppEnumCase<E> choice(std::string_view type, E value, const std::string& name, std::string display, std::string_view group,
                      std::string_view caseWords) {
    std::string comment = caseComment(display, group, caseWords);
    return optionCase(type, value, name, std::move(display), std::move(comment));
}

constexpr std::string_view fullGroup = "menu item full selection";
constexpr std::string_view basicsGroup = "menu item basics selection";
constexpr std::string_view filterGroup = "string filter enum";
constexpr std::string_view errorGroup = "error handling selection";

} // namespace

StringMatcher stringMatcher(StringFilterEnum filter) {
    switch (filter) {
    case StringFilterEnum::isExactly:
        return StringMatcher::exact;
    case StringFilterEnum::contains:
        return StringMatcher::contains;
    case StringFilterEnum::beginsWith:
        return StringMatcher::beginsWith;
    case StringFilterEnum::endsWith:
        return StringMatcher::endsWith;
    case StringFilterEnum::regex:
        return StringMatcher::regex;
    }
    return StringMatcher::exact;
}

LocalizedText AppEnumDefinition<MenuItemFullSelection>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "Menu item selection option",
                          "Name of the menu item full selection choice group in Shortcuts; displayed as \"Menu item selection option\".");
}

const std::vector<AppEnumCase<MenuItemFullSelection>>& AppEnumDefinition<MenuItemFullSelection>::allCases() {
    using enum MenuItemFullSelection;
    static const std::vector<AppEnumCase<MenuItemFullSelection>> cases{
        choice(typeName, title, "title", "title", fullGroup, "title"),
        choice(typeName, path, "path", "path", fullGroup, "path"),
        choice(typeName, segmentedPath, "segmentedPath", "segmented path", fullGroup, "segmented path"),
        choice(typeName, reference, "reference", "reference", fullGroup, "reference"),
    };
    return cases;
}

LocalizedText AppEnumDefinition<MenuItemBasicsSelection>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "Menu item selection option",
                          "Name of the menu item basics selection choice group in Shortcuts; displayed as \"Menu item selection option\".");
}

const std::vector<AppEnumCase<MenuItemBasicsSelection>>& AppEnumDefinition<MenuItemBasicsSelection>::allCases() {
    using enum MenuItemBasicsSelection;
    static const std::vector<AppEnumCase<MenuItemBasicsSelection>> cases{
        choice(typeName, title, "title", "title", basicsGroup, "title"),
        choice(typeName, path, "path", "path", basicsGroup, "path"),
        choice(typeName, segmentedPath, "segmentedPath", "segmented path", basicsGroup, "segmented path"),
    };
    return cases;
}

LocalizedText AppEnumDefinition<StringFilterEnum>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "String filter",
                          "Name of the string filter enum choice group in Shortcuts; displayed as \"String filter\".");
}

const std::vector<AppEnumCase<StringFilterEnum>>& AppEnumDefinition<StringFilterEnum>::allCases() {
    using enum StringFilterEnum;
    static const std::vector<AppEnumCase<StringFilterEnum>> cases{
        choice(typeName, isExactly, "isExactly", "is", filterGroup, "is exactly"),
        choice(typeName, contains, "contains", "contains", filterGroup, "contains"),
        choice(typeName, beginsWith, "beginsWith", "begins with", filterGroup, "begins with"),
        choice(typeName, endsWith, "endsWith", "ends with", filterGroup, "ends with"),
        choice(typeName, regex, "regex", "matches regular expression", filterGroup, "regex"),
    };
    return cases;
}

LocalizedText AppEnumDefinition<ErrorHandlingSelection>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "Error handling option",
                          "Name of the error handling selection choice group in Shortcuts; displayed as \"Error handling option\".");
}

const std::vector<AppEnumCase<ErrorHandlingSelection>>& AppEnumDefinition<ErrorHandlingSelection>::allCases() {
    using enum ErrorHandlingSelection;
    static const std::vector<AppEnumCase<ErrorHandlingSelection>> cases{
        choice(typeName, raiseError, "raiseError", "stop and raise error", errorGroup, "raise error"),
        choice(typeName, returnNothing, "returnNothing", "return no value", errorGroup, "return nothing"),
    };
    return cases;
}

} // namespace navorel
