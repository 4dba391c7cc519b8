/*
 * Supplies the localized type name and the six cases of the window-title filter choice. The
 * comparison itself lives elsewhere. allCases builds its vector once, on the first call, and
 * returns that same vector by reference each time. The five comparing cases share one description,
 * and noFiltering has its own.
 */
#include "TabActions/WindowTitleFilterEnum.h"

#include "Intents/OptionTexts.h"

namespace navorel {


LocalizedText AppEnumDefinition<WindowTitleFilterEnum>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "Window title filter", "Name of the ways a window title can be filtered");
}

const std::vector<AppEnumCase<WindowTitleFilterEnum>>& AppEnumDefinition<WindowTitleFilterEnum>::allCases() {
    static const std::string comment = "How a window title is compared with the given text";
    static const std::vector<AppEnumCase<WindowTitleFilterEnum>> cases{
        optionCase(typeName, WindowTitleFilterEnum::noFiltering, "noFiltering", "no", "Window titles are not filtered"),
        optionCase(typeName, WindowTitleFilterEnum::isExactly, "isExactly", "is \u2026", comment),
        optionCase(typeName, WindowTitleFilterEnum::contains, "contains", "contains \u2026", comment),
        optionCase(typeName, WindowTitleFilterEnum::beginsWith, "beginsWith", "begins with \u2026", comment),
        optionCase(typeName, WindowTitleFilterEnum::endsWith, "endsWith", "ends with \u2026", comment),
        optionCase(typeName, WindowTitleFilterEnum::regex, "regex", "matches regular expression \u2026", comment),
    };
    return cases;
}

} // namespace navorel
