/*
 * Declares the Get Browser Tabs action: two option enums, their app-enum definitions, and the
 * intent class that carries its seven parameters. The browser parameter picks what is asked. The
 * privacy choice, the URL filter with its text and the title filter with its text narrow the tabs.
 * The list choice then reduces what is left. `selectTabs` applies them in that order to the tabs
 * it is handed: filters first, then the first, last or random pick. Each filter text means
 * something only when its filter choice is not `ignore`.
 */
#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"
#include "TabActions/StringFilterOption.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Which of the tabs that pass the filters Get Browser Tabs answers.
enum class GetListOfTabs_ListElementsOption { all, first, last, random };
// Which windows' tabs Get Browser Tabs keeps.
enum class GetListOfTabs_TabPrivacyOption { any, standard, incognito };

// Makes the list choice usable as an app enum: `typeName` is the name the enum is known by, and
// `allCases` gives its cases with their display texts.
template <>
struct AppEnumDefinition<GetListOfTabs_ListElementsOption> {
    // Kept equal to the enum's own name, as the other option enums here do.
    static constexpr std::string_view typeName = "GetListOfTabs_ListElementsOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<GetListOfTabs_ListElementsOption>>& allCases();
};

// Same definition for the privacy choice; `any` keeps tabs of every window, while the other two
// cases keep only tabs whose window has that privacy.
template <>
struct AppEnumDefinition<GetListOfTabs_TabPrivacyOption> {
    // Kept equal to the enum's own name, as with the list choice above.
    static constexpr std::string_view typeName = "GetListOfTabs_TabPrivacyOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<GetListOfTabs_TabPrivacyOption>>& allCases();
};

// Get Browser Tabs: the tabs of every window of the browser, front window
// first, narrowed by window privacy, URL and title, and reduced to the first,
// the last or a random one when asked. A run that fails fails the action with
// its error, so that no tabs and a browser that could not be asked differ.
class QxNv_Release_GetListOfTabs final : public AppIntent {
public:
    // The action's type name, the string an action is run by; the test above runs its action by
    // such a name.
    static constexpr std::string_view typeName = "QxNv_Release_GetListOfTabs";
    using ListElementsOption = GetListOfTabs_ListElementsOption;
    using TabPrivacyOption = GetListOfTabs_TabPrivacyOption;

    // Plain help text: this action has no tab or window choice that would override the browser.
    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::plain)};
    // The pick is made after all filters. With the default `all`, every tab that passed is
    // answered in order, front window first. With `first` or `last` and five tabs left, one tab is
    // answered.
    Parameter<ListElementsOption> listElements{{
        .name = "listElements",
        .title = {"intent.GetListOfTabs.parameter.listElements.title", "Which tabs", "Title of the choice of tabs to answer"},
        .description = LocalizedText{
            "intent.GetListOfTabs.parameter.listElements.description",
            "By default, all tabs are returned. It's also possible to only return the first, the last, or a random "
            "tab, if you so choose.\n\n"
            "\U0001F514 **Note on Vivaldi workspaces:** For every window containing workspaces, Vivaldi only "
            "shows/hides sets of tabs depending on the workspace they belong to. But when queried, it will not return "
            "the tabs belonging to the current workspace, but all the tabs for the workspace's parent window. So if "
            "you have a window containing 5 existing workspaces with 20 tabs each, Vivaldi will return all 100 tabs "
            "for this window.",
            "Help text of the choice of tabs to answer; the note explains how Vivaldi lists tabs of workspaces"},
        .defaultValue = ListElementsOption::all,
    }};
    // The default `any` means no tab is dropped for its window's privacy.
    Parameter<TabPrivacyOption> tabPrivacy{{
        .name = "tabPrivacy",
        .title = {"intent.GetListOfTabs.parameter.tabPrivacy.title", "Filter by tab type",
                  "Title of the filter by window privacy"},
        .description = LocalizedText{"intent.GetListOfTabs.parameter.tabPrivacy.description",
                                     "Enables filtering tabs by their parent window's privacy level, i.e. you can set "
                                     "the action to only return tabs from standard windows, or only from private ones.",
                                     "Help text of the filter by window privacy"},
        .defaultValue = TabPrivacyOption::any,
    }};
    Parameter<StringFilterOption> urlFilter{{
        .name = "urlFilter",
        .title = {"intent.GetListOfTabs.parameter.urlFilter.title", "Filter by page URL", "Title of the URL filter"},
        .description = LocalizedText{
            "intent.GetListOfTabs.parameter.urlFilter.description",
            "Enables filtering the results by page URL.\n\n"
            "Example: for the page URL \"https://example.com/action-movies\" and the \u27e8URL filter string\u27e9 "
            "\"Action\", \"it should contain \u2026\" would return a match, \"it should contain \u2026 "
            "(case-sensitive)\" would not, because \"Action\" and \"action\" are not identical, and \"it should be "
            "exactly \u2026\" would not, because the page URL is not \"Action\".",
            "Help text of the URL filter; quotes the names of the filter options, keep \u27e8URL filter string\u27e9 "
            "unchanged"},
        .defaultValue = StringFilterOption::ignore,
    }};
    // No request dialog and no refusal reason, so an empty text is taken as given; its effect
    // rests entirely on the filter choice above it.
    Parameter<std::string> pageURL{{
        .name = "pageURL",
        .title = {"intent.GetListOfTabs.parameter.pageURL.title", "URL filter string", "Title of the URL filter text"},
        .description = LocalizedText{"intent.GetListOfTabs.parameter.pageURL.description",
                                     "Filter the results by this URL string as specified by the \u27e8Filter by page "
                                     "URL\u27e9 parameter.",
                                     "Help text of the URL filter text; keep \u27e8Filter by page URL\u27e9 unchanged"},
        .defaultValue = std::string(),
    }};
    // Works like the URL filter, on the page title; the default `ignore` makes `pageTitle` unused.
    Parameter<StringFilterOption> titleFilter{{
        .name = "titleFilter",
        .title = {"intent.GetListOfTabs.parameter.titleFilter.title", "Filter by page title", "Title of the title filter"},
        .description = LocalizedText{
            "intent.GetListOfTabs.parameter.titleFilter.description",
            "Enables filtering the results by page title.\n\n"
            "Example: for the page title \"Action Movies\" and the \u27e8Title filter string\u27e9 \"action\", \"it "
            "should contain \u2026\" would return a match, \"it should contain \u2026 (case-sensitive)\" would not, "
            "because \"action\" and \"Action\" are not identical, and \"it should be exactly \u2026\" would not, "
            "because the page title is not \"action\".",
            "Help text of the title filter; quotes the names of the filter options, keep \u27e8Title filter "
            "string\u27e9 unchanged"},
        .defaultValue = StringFilterOption::ignore,
    }};
    // Paired with `titleFilter` as `pageURL` is with `urlFilter`; an empty default is accepted
    // without asking.
    Parameter<std::string> pageTitle{{
        .name = "pageTitle",
        .title = {"intent.GetListOfTabs.parameter.pageTitle.title", "Title filter string",
                  "Title of the title filter text"},
        .description = LocalizedText{"intent.GetListOfTabs.parameter.pageTitle.description",
                                     "Filter the results by this title string as specified by the \u27e8Filter by "
                                     "page title\u27e9 parameter.",
                                     "Help text of the title filter text; keep \u27e8Filter by page title\u27e9 "
                                     "unchanged"},
        .defaultValue = std::string(),
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    // The pointers are into this object, so the list is valid only while the action lives; each
    // filter choice is listed just before its text.
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &listElements, &tabPrivacy, &urlFilter, &pageURL, &titleFilter, &pageTitle};
    }
    // Per the class comment, a script run that fails fails the action with that error, instead of
    // answering an empty list.
    std::expected<IntentResult, IntentError> perform() override;

    // The tabs, in their order, that pass the privacy, URL and title filters,
    // then the first, last or a random one of them when asked.
    std::vector<BrowserTabEntity> selectTabs(std::vector<BrowserTabEntity> tabs) const;
};

} // namespace navorel
