#pragma once

#include "Intents/AppEnum.h"

#include <string>
#include <string_view>

namespace navorel::pageactions {

// "appEnum.<type>.typeDisplayRepresentation"
inline LocalizedText optionTypeText(std::string_view type, std::string english, std::string comment) {
    return {"appEnum." + std::string(type) + ".typeDisplayRepresentation", std::move(english), std::move(comment)};
}

// A case shown by its title alone, under "appEnum.<type>.caseDisplayRepresentation.<case>",
// whose raw value is its name.
template <class E>
AppEnumCase<E> optionCase(std::string_view type, E value, const std::string& caseName, std::string english,
                          std::string comment) {
    return {value,
            caseName,
            {{"appEnum." + std::string(type) + ".caseDisplayRepresentation." + caseName, std::move(english),
              std::move(comment)}}};
}

} // namespace navorel::pageactions
