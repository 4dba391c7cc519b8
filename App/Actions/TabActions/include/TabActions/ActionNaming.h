#pragma once

#include "Intents/LocalizedText.h"

#include <string>
#include <string_view>

namespace navorel {

// How an action that one row of a table describes names itself: its type
// name and its title, whose text keys start with "intent.<name>.".
struct ActionNaming {
    std::string_view typeName;
    std::string_view name;
    std::string_view title;
    std::string_view titleComment;  // for translators
};

// "intent.<name>.title" with the English title.
LocalizedText actionTitle(const ActionNaming& naming);

// "intent.<name>." followed by `rest`.
std::string actionTextKey(const ActionNaming& naming, std::string_view rest);

} // namespace navorel
