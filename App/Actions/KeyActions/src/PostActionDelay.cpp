#include "KeyActions/PostActionDelay.h"

#include "KeyOptionTexts.h"

namespace navorel {

namespace {
const std::string phrase = "post action delay";
}

LocalizedText AppEnumDefinition<PostActionDelay>::typeDisplayRepresentation() {
    return keyactions::optionTypeText(typeName, "Pause after action", phrase);
}

const std::vector<AppEnumCase<PostActionDelay>>& AppEnumDefinition<PostActionDelay>::allCases() {
    using enum PostActionDelay;
    using keyactions::optionCase;
    static const std::vector<AppEnumCase<PostActionDelay>> cases{
        optionCase(typeName, phrase, none, "none", "0.0", "no pause"),
        optionCase(typeName, phrase, s0_2, "s0_2", "0.2", "0.2 secs"),
        optionCase(typeName, phrase, s0_5, "s0_5", "0.5", "0.5 secs"),
        optionCase(typeName, phrase, s1_0, "s1_0", "1.0", "1.0 secs"),
        optionCase(typeName, phrase, s1_5, "s1_5", "1.5", "1.5 secs"),
        optionCase(typeName, phrase, s2_0, "s2_0", "2.0", "2.0 secs"),
        optionCase(typeName, phrase, s3_0, "s3_0", "3.0", "3.0 secs"),
        optionCase(typeName, phrase, s4_0, "s4_0", "4.0", "4.0 secs"),
    };
    return cases;
}

} // namespace navorel
