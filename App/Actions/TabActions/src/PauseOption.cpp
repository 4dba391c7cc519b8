/*
 * Publishes the pause choice as an app enum: one type text and nine cases, from no pause to four
 * seconds in half-second steps. Each case carries an identifier, a value text, a display text and
 * a translator comment.
 */
#include "TabActions/PauseOption.h"

#include "Intents/OptionTexts.h"

namespace navorel {


LocalizedText AppEnumDefinition<PauseOption>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "Pause after execution", "Name of the pause an action takes after it succeeded");
}

const std::vector<AppEnumCase<PauseOption>>& AppEnumDefinition<PauseOption>::allCases() {
    // Static, like the list below: both are built on the first call, so the returned reference
    // stays valid for the program's lifetime.
    static const std::string comment = "A pause after the action succeeded, in seconds";
    // Every case but p00 shares the one comment; p00 gets its own, since it stands for no pause at
    // all.
    static const std::vector<AppEnumCase<PauseOption>> cases{
        optionCase(typeName, PauseOption::p00, "p00", "0.0", "no pause", "The action continues at once"),
        optionCase(typeName, PauseOption::p05, "p05", "0.5", "0.5 secs", comment),
        optionCase(typeName, PauseOption::p10, "p10", "1.0", "1.0 secs", comment),
        optionCase(typeName, PauseOption::p15, "p15", "1.5", "1.5 secs", comment),
        optionCase(typeName, PauseOption::p20, "p20", "2.0", "2.0 secs", comment),
        optionCase(typeName, PauseOption::p25, "p25", "2.5", "2.5 secs", comment),
        optionCase(typeName, PauseOption::p30, "p30", "3.0", "3.0 secs", comment),
        optionCase(typeName, PauseOption::p35, "p35", "3.5", "3.5 secs", comment),
        optionCase(typeName, PauseOption::p40, "p40", "4.0", "4.0 secs", comment),
    };
    return cases;
}

} // namespace navorel
