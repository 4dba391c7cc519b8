#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"
#include "TabActions/StringFilterOption.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Which of the windows that pass the filters Get Browser Windows answers.
enum class GetListOfWindows_ListElementsOption { all, first, last, random };
// Which windows Get Browser Windows keeps by their privacy.
enum class GetListOfWindows_PrivacyFilterOption { any, standard, incognito };
// Which windows Get Browser Windows keeps by their visibility.
enum class GetListOfWindows_VisibilityFilterOption { any, visible, hidden };

template <>
struct AppEnumDefinition<GetListOfWindows_ListElementsOption> {
    static constexpr std::string_view typeName = "GetListOfWindows_ListElementsOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<GetListOfWindows_ListElementsOption>>& allCases();
};

template <>
struct AppEnumDefinition<GetListOfWindows_PrivacyFilterOption> {
    static constexpr std::string_view typeName = "GetListOfWindows_PrivacyFilterOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<GetListOfWindows_PrivacyFilterOption>>& allCases();
};

template <>
struct AppEnumDefinition<GetListOfWindows_VisibilityFilterOption> {
    static constexpr std::string_view typeName = "GetListOfWindows_VisibilityFilterOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<GetListOfWindows_VisibilityFilterOption>>& allCases();
};

// Get Browser Windows: the browser's windows, front to back, with the names
// given to Safari windows at creation as their titles, narrowed by privacy,
// visibility and title, and reduced to the first, the last or a random one
// when asked. A run that fails fails the action with its error, so that no
// windows and a browser that could not be asked differ.
class QxNv_Release_GetListOfWindows final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_GetListOfWindows";
    using ListElementsOption = GetListOfWindows_ListElementsOption;
    using PrivacyFilterOption = GetListOfWindows_PrivacyFilterOption;
    using VisibilityFilterOption = GetListOfWindows_VisibilityFilterOption;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::plain)};
    Parameter<ListElementsOption> listElements{{
        .name = "listElements",
        .title = {"intent.GetListOfWindows.parameter.listElements.title", "Which window",
                  "Title of the choice of windows to answer"},
        .description = LocalizedText{
            "intent.GetListOfWindows.parameter.listElements.description",
            "By default, all windows are returned. It's also possible to only return the first, the last, or a "
            "random window, if you so choose.\n\n"
            "The order of the windows is returned by macOS in 'front to back' direction. This means that choosing "
            "\"the first window\" will return the frontmost window for the selected browser, while \"the last "
            "window\" will return the bottom window in the stack.",
            "Help text of the choice of windows to answer; quotes the names of two of its options"},
        .defaultValue = ListElementsOption::all,
    }};
    Parameter<PrivacyFilterOption> privacyFilter{{
        .name = "privacyFilter",
        .title = {"intent.GetListOfWindows.parameter.privacyFilter.title", "Filter by window type",
                  "Title of the filter by window privacy"},
        .description = LocalizedText{"intent.GetListOfWindows.parameter.privacyFilter.description",
                                     "Enables filtering windows by their privacy level, i.e. you can set the action "
                                     "to only return standard windows, or only private ones.",
                                     "Help text of the filter by window privacy"},
        .defaultValue = PrivacyFilterOption::any,
    }};
    Parameter<StringFilterOption> titleFilter{{
        .name = "titleFilter",
        .title = {"intent.GetListOfWindows.parameter.titleFilter.title", "Filter by window title",
                  "Title of the window title filter"},
        .description = LocalizedText{
            "intent.GetListOfWindows.parameter.titleFilter.description",
            "Enables filtering the results by window title.\n\n"
            "Example: for the window title \"Action Movies\" and the \u27e8Title filter string\u27e9 \"action\", \"it "
            "should contain \u2026\" would return a match, \"it should contain \u2026 (case-sensitive)\" would not, "
            "because \"action\" and \"Action\" are not identical, and \"it should be exactly \u2026\" would not, "
            "because the window title is not \"action\".",
            "Help text of the window title filter; quotes the names of the filter options, keep \u27e8Title filter "
            "string\u27e9 unchanged"},
        .defaultValue = StringFilterOption::ignore,
    }};
    // The parameter "title"; the member has another name because an
    // action's `title()` is its own name.
    Parameter<std::string> titleString{{
        .name = "title",
        .title = {"intent.GetListOfWindows.parameter.title.title", "Title filter string",
                  "Title of the window title filter text"},
        .description = LocalizedText{"intent.GetListOfWindows.parameter.title.description",
                                     "Filter the results by this title string as specified by the \u27e8Filter by "
                                     "window title\u27e9 parameter.",
                                     "Help text of the window title filter text; keep \u27e8Filter by window "
                                     "title\u27e9 unchanged"},
        .defaultValue = std::string(),
    }};
    Parameter<VisibilityFilterOption> visibilityFilter{{
        .name = "visibilityFilter",
        .title = {"intent.GetListOfWindows.parameter.visibilityFilter.title", "Filter by visibility",
                  "Title of the filter by window visibility"},
        .description = LocalizedText{"intent.GetListOfWindows.parameter.visibilityFilter.description",
                                     "Enables filtering the result by window visibility.",
                                     "Help text of the filter by window visibility"},
        .defaultValue = VisibilityFilterOption::any,
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &listElements, &privacyFilter, &titleFilter, &titleString, &visibilityFilter};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // The windows, in their order, that pass the privacy, visibility and
    // title filters, then the first, last or a random one of them when asked.
    std::vector<BrowserWindowEntity> selectWindows(std::vector<BrowserWindowEntity> windows) const;
};

// Gives each window the name stored for it, if any, as its title.
void applyGivenWindowNames(std::vector<BrowserWindowEntity>& windows, const std::map<std::string, std::string>& names);

} // namespace navorel
