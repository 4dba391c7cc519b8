/*
 * Lists a browser's windows and narrows them by privacy, visibility and title before answering all
 * of them, the first, the last or a random one. perform asks the script for every window record
 * and turns each one into an entity. When Safari is chosen by name, it swaps in the names stored
 * by Create Browser Window and hands the whole list to removeWindowNames, then passes it on to
 * selectWindows. The three option enumerations define the choices and their texts, and the summary
 * switches on the title filter.
 */
#include "WindowActions/QxNv_Release_GetListOfWindows.h"

#include "Intents/OptionTexts.h"
#include "State/SharedKeys.h"
#include "State/UserDefaultsManager.h"
#include "TabActions/BrowserActionFrame.h"
#include "TabActions/SystemRandom.h"

#include <algorithm>

namespace navorel {


namespace {
// Key stems of the three option enumerations; each expands to
// appEnum.<stem>.typeDisplayRepresentation and caseDisplayRepresentation.<raw value>, as the tests
// check.
constexpr std::string_view listElementsTextsName = "GetListOfWindows.ListElementsOption";
constexpr std::string_view privacyTextsName = "GetListOfWindows.PrivacyFilterOption";
constexpr std::string_view visibilityTextsName = "GetListOfWindows.VisibilityFilterOption";
constexpr std::string_view safariIdentifier = "com.apple.safari";
} // namespace

LocalizedText AppEnumDefinition<GetListOfWindows_ListElementsOption>::typeDisplayRepresentation() {
    return optionTypeText(listElementsTextsName, "Which windows to return",
                                         "Name of the choice of windows that Get Browser Windows answers");
}

const std::vector<AppEnumCase<GetListOfWindows_ListElementsOption>>&
AppEnumDefinition<GetListOfWindows_ListElementsOption>::allCases() {
    using enum GetListOfWindows_ListElementsOption;
    // The raw values all, first, last and random are what gets stored, and all is the parameter's
    // default.
    static const std::vector<AppEnumCase<GetListOfWindows_ListElementsOption>> cases{
        optionCase(listElementsTextsName, all, "all", "all windows", "Every window that passes the filters"),
        optionCase(listElementsTextsName, first, "first", "the first window",
                   "Only the frontmost window among those that pass the filters"),
        optionCase(listElementsTextsName, last, "last", "the last window",
                   "Only the bottom window among those that pass the filters"),
        optionCase(listElementsTextsName, random, "random", "a random window",
                   "One window, picked at random among those that pass"),
    };
    return cases;
}

LocalizedText AppEnumDefinition<GetListOfWindows_PrivacyFilterOption>::typeDisplayRepresentation() {
    return optionTypeText(privacyTextsName, "Window type", "Name of the filter by window privacy");
}

const std::vector<AppEnumCase<GetListOfWindows_PrivacyFilterOption>>&
AppEnumDefinition<GetListOfWindows_PrivacyFilterOption>::allCases() {
    using enum GetListOfWindows_PrivacyFilterOption;
    // The any case is displayed as "no", is the default, and removes no window in selectWindows.
    static const std::vector<AppEnumCase<GetListOfWindows_PrivacyFilterOption>> cases{
        optionCase(privacyTextsName, any, "any", "no", "Windows are not filtered by their privacy"),
        optionCase(privacyTextsName, standard, "standard", "standard windows only", "Only standard windows"),
        optionCase(privacyTextsName, incognito, "incognito", "private windows only", "Only private windows"),
    };
    return cases;
}

LocalizedText AppEnumDefinition<GetListOfWindows_VisibilityFilterOption>::typeDisplayRepresentation() {
    return optionTypeText(visibilityTextsName, "Window visibility",
                                         "Name of the filter by window visibility");
}

const std::vector<AppEnumCase<GetListOfWindows_VisibilityFilterOption>>&
AppEnumDefinition<GetListOfWindows_VisibilityFilterOption>::allCases() {
    using enum GetListOfWindows_VisibilityFilterOption;
    // The any case is displayed as "no" and is the default; hidden keeps the windows whose
    // isVisible is false.
    static const std::vector<AppEnumCase<GetListOfWindows_VisibilityFilterOption>> cases{
        optionCase(visibilityTextsName, any, "any", "no", "Windows are not filtered by their visibility"),
        optionCase(visibilityTextsName, visible, "visible", "visible windows only", "Only windows on screen"),
        optionCase(visibilityTextsName, hidden, "hidden", "hidden or minimized windows only",
                   "Only windows that are hidden or minimised"),
    };
    return cases;
}

LocalizedText QxNv_Release_GetListOfWindows::title() const {
    return {"intent.GetListOfWindows.title", "Get Browser Windows", "Name of the action that lists a browser's windows"};
}

ParameterSummary QxNv_Release_GetListOfWindows::parameterSummary() const {
    using S = ParameterSummary;
    // With titleFilter set to ignore, the summary leaves titleString out of its other parameters,
    // and every other filter value uses the default sentence that lists it. Both sentences share
    // the English text and differ only in their key and their listed parameters.
    const std::string stem = "intent.GetListOfWindows.parameterSummary.titleFilter.";
    const std::string english = "Get ${listElements} of ${targetContext}";
    return S::switchOn(titleFilter,
                       {S::whenValue(StringFilterOption::ignore,
                                     S::sentence(stem + "ignore ", english, {&listElements, &targetContext},
                                                 {&privacyFilter, &visibilityFilter, &titleFilter}))},
                       S::sentence(stem + "defaultCase ", english, {&listElements, &targetContext},
                                   {&privacyFilter, &visibilityFilter, &titleFilter, &titleString}));
}

// Filters first and then picks, so first, last and random choose among the surviving windows only,
// in the order the script answered them.
std::vector<BrowserWindowEntity> QxNv_Release_GetListOfWindows::selectWindows(std::vector<BrowserWindowEntity> windows) const {
    const auto privacy = privacyFilter.value();
    const auto visibility = visibilityFilter.value();
    // Example: privacy standard and visibility visible on [A private and visible, B standard and
    // hidden, C standard and visible] removes A at the privacy check and B at the visibility
    // check, which leaves C.
    std::erase_if(windows, [&](const BrowserWindowEntity& window) {
        if (privacy == PrivacyFilterOption::standard && window.isPrivate) return true;
        if (privacy == PrivacyFilterOption::incognito && !window.isPrivate) return true;
        if (visibility == VisibilityFilterOption::visible && !window.isVisible) return true;
        if (visibility == VisibilityFilterOption::hidden && window.isVisible) return true;
        // Reached only for windows the privacy and visibility checks kept. The title seen here is
        // the stored name when one was applied.
        return !passesStringFilter(titleFilter.value(), window.windowTitle, titleString.value());
    });
    // With zero or one window left every choice gives the same answer, so an empty list comes back
    // empty instead of failing, and random needs no generator.
    if (windows.size() < 2) return windows;

    switch (listElements.value()) {
    case ListElementsOption::all:
        return windows;
    case ListElementsOption::first:
        return {windows.front()};
    case ListElementsOption::last:
        return {windows.back()};
    // Shuffles the whole remaining list and answers its first element as the single pick.
    case ListElementsOption::random: {
        SystemRandomNumberGenerator generator;
        shuffleUniformly(windows, generator);
        return {windows.front()};
    }
    }
    // Reached only for a listElements value outside the four cases.
    return windows;
}

// Replaces the title of each window whose fullID has a stored name. Windows without one keep the
// browser's own title, and stored names for ids not in the list are ignored.
void applyGivenWindowNames(std::vector<BrowserWindowEntity>& windows, const std::map<std::string, std::string>& names) {
    for (auto& window : windows) {
        if (const auto given = names.find(window.fullID); given != names.end()) window.windowTitle = given->second;
    }
}

std::expected<IntentResult, IntentError> QxNv_Release_GetListOfWindows::perform() {
    // One script call answers records for every window, and all filtering happens here afterwards.
    auto runner = startActionRunner({"return success(my getListOfWindows())"}, targetContext.value());
    const auto records = runner->runReturningWindowDataList();
    // An empty list would tell a workflow that the browser has no windows.
    // The stored names stay: a failed look says nothing about which windows
    // are gone.
    if (!records) return std::unexpected(actionError(records.error()));

    std::vector<BrowserWindowEntity> windows;
    windows.reserve(records->size());
    // Each entity takes the runner's target context, which after the run names the browser that
    // was actually asked.
    for (const auto& record : *records) windows.push_back(makeBrowserWindowEntity(record, runner->targetContext));

    // Only Safari as the user chose it; the frontmost browser never counts,
    // even with Safari in front.
    if (targetContext.value().id() == safariIdentifier) {
        // Applied before selectWindows, so the title filter matches a stored name rather than the
        // browser's own title.
        applyGivenWindowNames(windows, givenWindowNames().get());
        // Given the full list, before any filter has removed a window.
        UserDefaultsManager::shared().removeWindowNames(windows);
    }
    return IntentResult::result(selectWindows(std::move(windows)));
}

} // namespace navorel
