#pragma once

#include "Intents/AppEnum.h"

#include <string>
#include <string_view>

namespace navorel::keyactions {

// "appEnum.<type>.typeDisplayRepresentation"; `phrase` names the choice group
// in the translator comment.
inline LocalizedText optionTypeText(std::string_view type, const std::string& english, const std::string& phrase) {
    return {"appEnum." + std::string(type) + ".typeDisplayRepresentation", english,
            "Name of the " + phrase + " choice group in Shortcuts; displayed as \"" + english + "\"."};
}

// One case shown by its title alone, under "appEnum.<type>.caseDisplayRepresentation.<case>".
template <class E>
AppEnumCase<E> optionCase(std::string_view type, const std::string& phrase, E value, const std::string& caseName,
                          std::string rawValue, const std::string& english) {
    std::string spaced = caseName;
    for (char& c : spaced)
        if (c == '_') c = ' ';
    return {value,
            std::move(rawValue),
            {{"appEnum." + std::string(type) + ".caseDisplayRepresentation." + caseName, english,
              "Option for choosing " + english + " as the " + phrase + " setting (" + spaced + ")."}}};
}

} // namespace navorel::keyactions
