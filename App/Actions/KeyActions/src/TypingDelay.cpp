#include "KeyActions/TypingDelay.h"

#include "KeyOptionTexts.h"

namespace navorel {

namespace {
const std::string phrase = "typing delay";
}

LocalizedText AppEnumDefinition<TypingDelay>::typeDisplayRepresentation() {
    return keyactions::optionTypeText(typeName, "Delay between keystrokes", phrase);
}

const std::vector<AppEnumCase<TypingDelay>>& AppEnumDefinition<TypingDelay>::allCases() {
    using enum TypingDelay;
    using keyactions::optionCase;
    static const std::vector<AppEnumCase<TypingDelay>> cases{
        optionCase(typeName, phrase, none, "none", "0.00", "no pause"),
        optionCase(typeName, phrase, s0_01, "s0_01", "0.01", "0.01 secs"),
        optionCase(typeName, phrase, s0_02, "s0_02", "0.02", "0.02 secs"),
        optionCase(typeName, phrase, s0_05, "s0_05", "0.05", "0.05 secs"),
        optionCase(typeName, phrase, s0_10, "s0_10", "0.10", "0.10 secs"),
        optionCase(typeName, phrase, s0_15, "s0_15", "0.15", "0.15 secs"),
        optionCase(typeName, phrase, s0_20, "s0_20", "0.20", "0.20 secs"),
        optionCase(typeName, phrase, s0_30, "s0_30", "0.30", "0.30 secs"),
        optionCase(typeName, phrase, s0_40, "s0_40", "0.40", "0.40 secs"),
    };
    return cases;
}

} // namespace navorel
