/*
 * The Get Browser Tabs action reads every tab of one browser in a single script call, then filters
 * and picks among the tabs in the app. perform builds one tab entity per record and hands them to
 * selectTabs. selectTabs drops tabs by window privacy and by the URL and title filters, then keeps
 * all of them, the first, the last, or one at random. The two choices are published as app enums,
 * each under its own texts name.
 */
#include "TabActions/QxNv_Release_GetListOfTabs.h"

#include "Intents/OptionTexts.h"
#include "TabActions/BrowserActionFrame.h"
#include "TabActions/SystemRandom.h"

#include <algorithm>

namespace navorel {


namespace {
// All texts of each choice are keyed under these names.
constexpr std::string_view listElementsTextsName = "GetListOfTabs.ListElementsOption";
constexpr std::string_view tabPrivacyTextsName = "GetListOfTabs.TabPrivacyOption";
} // namespace

LocalizedText AppEnumDefinition<GetListOfTabs_ListElementsOption>::typeDisplayRepresentation() {
    return optionTypeText(listElementsTextsName, "Which tabs to return",
                                      "Name of the choice of tabs that Get Browser Tabs answers");
}

const std::vector<AppEnumCase<GetListOfTabs_ListElementsOption>>&
AppEnumDefinition<GetListOfTabs_ListElementsOption>::allCases() {
    using enum GetListOfTabs_ListElementsOption;
    // Built once, on the first call; the same holds for the privacy cases below.
    static const std::vector<AppEnumCase<GetListOfTabs_ListElementsOption>> cases{
        optionCase(listElementsTextsName, all, "all", "all tabs", "Every tab that passes the filters"),
        optionCase(listElementsTextsName, first, "first", "the first tab", "Only the first tab that passes the filters"),
        optionCase(listElementsTextsName, last, "last", "the last tab", "Only the last tab that passes the filters"),
        optionCase(listElementsTextsName, random, "random", "a random tab", "One tab, picked at random among those that pass"),
    };
    return cases;
}

LocalizedText AppEnumDefinition<GetListOfTabs_TabPrivacyOption>::typeDisplayRepresentation() {
    return optionTypeText(tabPrivacyTextsName, "Tab type", "Name of the filter by window privacy");
}

const std::vector<AppEnumCase<GetListOfTabs_TabPrivacyOption>>& AppEnumDefinition<GetListOfTabs_TabPrivacyOption>::allCases() {
    using enum GetListOfTabs_TabPrivacyOption;
    static const std::vector<AppEnumCase<GetListOfTabs_TabPrivacyOption>> cases{
        optionCase(tabPrivacyTextsName, any, "any", "no", "Tabs are not filtered by their window's privacy"),
        optionCase(tabPrivacyTextsName, standard, "standard", "standard tabs only", "Only tabs of standard windows"),
        optionCase(tabPrivacyTextsName, incognito, "incognito", "private tabs only", "Only tabs of private windows"),
    };
    return cases;
}

LocalizedText QxNv_Release_GetListOfTabs::title() const {
    return {"intent.GetListOfTabs.title", "Get Browser Tabs", "Name of the action that lists a browser's tabs"};
}

// Picks one of four summary keys from whether the URL and title filters are ignore. Each key lists
// pageURL or pageTitle only when its filter is in use. For example, a URL filter of contains with
// the title filter on ignore picks stem plus "defaultCase.titleFilter.ignore", listing pageURL but
// not pageTitle.
ParameterSummary QxNv_Release_GetListOfTabs::parameterSummary() const {
    using S = ParameterSummary;
    const std::string stem = "intent.GetListOfTabs.parameterSummary.urlFilter.";
    const std::string english = "Get ${listElements} of ${targetContext}";
    // All four keys share one English sentence and its two main parameters; only the key path and
    // the extra parameters differ.
    auto sentence = [&](const std::string& path, std::vector<const ParameterBase*> others) {
        return S::sentence(stem + path + " ", english, {&listElements, &targetContext}, std::move(others));
    };
    return S::switchOn(
        urlFilter,
        {S::whenValue(StringFilterOption::ignore,
                      S::switchOn(titleFilter,
                                  {S::whenValue(StringFilterOption::ignore,
                                                sentence("ignore.titleFilter.ignore", {&tabPrivacy, &urlFilter, &titleFilter}))},
                                  sentence("ignore.titleFilter.defaultCase",
                                           {&tabPrivacy, &urlFilter, &titleFilter, &pageTitle})))},
        S::switchOn(titleFilter,
                    {S::whenValue(StringFilterOption::ignore,
                                  sentence("defaultCase.titleFilter.ignore", {&tabPrivacy, &urlFilter, &pageURL, &titleFilter}))},
                    sentence("defaultCase.titleFilter.defaultCase",
                             {&tabPrivacy, &urlFilter, &pageURL, &titleFilter, &pageTitle})));
}

// Filtering runs before picking, so first, last and random choose only among tabs that passed
// every filter.
std::vector<BrowserTabEntity> QxNv_Release_GetListOfTabs::selectTabs(std::vector<BrowserTabEntity> tabs) const {
    const auto privacy = tabPrivacy.value();
    // Drops a tab whose window privacy contradicts the choice; any keeps both kinds. A tab is also
    // dropped when either string filter rejects its URL or title against the user's text.
    std::erase_if(tabs, [&](const BrowserTabEntity& tab) {
        if (privacy == TabPrivacyOption::standard && tab.isPrivate) return true;
        if (privacy == TabPrivacyOption::incognito && !tab.isPrivate) return true;
        return !passesStringFilter(urlFilter.value(), tab.url, pageURL.value()) ||
               !passesStringFilter(titleFilter.value(), tab.title, pageTitle.value());
    });
    // With zero or one tab left, every choice gives the same list, so picking is skipped. An empty
    // result is returned as an empty list, not as an error.
    if (tabs.size() < 2) return tabs;

    switch (listElements.value()) {
    case ListElementsOption::all:
        return tabs;
    case ListElementsOption::first:
        return {tabs.front()};
    case ListElementsOption::last:
        return {tabs.back()};
    // A full uniform shuffle, then the front element, so each passing tab is equally likely. With
    // three tabs, for example, the shuffle draws one number below 3 and one below 2, from the
    // kernel's random source.
    case ListElementsOption::random: {
        SystemRandomNumberGenerator generator;
        shuffleUniformly(tabs, generator);
        return {tabs.front()};
    }
    }
    // Reached only by a value the switch does not list; it returns every passing tab.
    return tabs;
}

std::expected<IntentResult, IntentError> QxNv_Release_GetListOfTabs::perform() {
    // One call returns every tab of the browser. All privacy and text filtering happens
    // afterwards, in selectTabs.
    auto runner = startActionRunner({"return success(my getListOfTabs())"}, targetContext.value());
    const auto records = runner->runReturningTabDataList();
    // An empty list would tell a workflow that the browser has no tabs.
    if (!records) return std::unexpected(actionError(records.error()));

    std::vector<BrowserTabEntity> tabs;
    // One entity per record, each bound to the browser the runner actually used.
    tabs.reserve(records->size());
    for (const auto& record : *records) tabs.push_back(makeBrowserTabEntity(record, runner->targetContext));
    return IntentResult::result(selectTabs(std::move(tabs)));
}

} // namespace navorel
