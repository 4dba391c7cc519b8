#pragma once

#include "Intents/AppEnum.h"

#include <string>
#include <string_view>

namespace navorel {

// The display texts of an option enumeration, under the keys the workflow
// tool looks them up by.

// "appEnum.<type>.typeDisplayRepresentation"
inline LocalizedText optionTypeText(std::string_view type, std::string english, std::string comment) {
    return {"appEnum." + std::string(type) + ".typeDisplayRepresentation", std::move(english), std::move(comment)};
}

// One case shown by its title alone, under "appEnum.<type>.caseDisplayRepresentation.<case>".
template <class E>
AppEnumCase<E> optionCase(std::string_view type, E value, std::string caseName, std::string rawValue,
                          std::string english, std::string comment) {
    return {value,
            std::move(rawValue),
            {{"appEnum." + std::string(type) + ".caseDisplayRepresentation." + caseName, std::move(english),
              std::move(comment)}}};
}

// The same, for cases whose raw value is their name.
template <class E>
AppEnumCase<E> optionCase(std::string_view type, E value, const std::string& caseName, std::string english,
                          std::string comment) {
    return optionCase(type, value, caseName, caseName, std::move(english), std::move(comment));
}

} // namespace navorel
