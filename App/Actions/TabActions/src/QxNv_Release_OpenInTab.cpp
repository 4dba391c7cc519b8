/*
 * Defines the Open URL in Browser Tab action: the localized names of its four target choices, the
 * summary sentence shown for each choice, and the run that loads the URL. perform rejects an empty
 * or malformed URL. For a given tab or window it then calls adoptBrowserOf with that entity and
 * targetContext. Next it asks applescriptLines for the script of the chosen target and hands that
 * script, with the URL under the key newUrl, to an action runner. The returned tab data becomes
 * the result entity, built with the runner's targetContext, and the pause runs only after a
 * successful script.
 */
#include "TabActions/QxNv_Release_OpenInTab.h"

#include "Intents/OptionTexts.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "StringExtensions/StringExtensions.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {


namespace {
// Key prefix shared by the type name and every case text of the target choice below, so all of
// them are looked up under one name.
constexpr std::string_view selectionTextsName = "OpenInTab.TabSelectionOption";
} // namespace

LocalizedText AppEnumDefinition<OpenInTab_TabSelectionOption>::typeDisplayRepresentation() {
    return optionTypeText(selectionTextsName, "Target tab type", "Name of the choice of tab to open a URL in");
}

const std::vector<AppEnumCase<OpenInTab_TabSelectionOption>>& AppEnumDefinition<OpenInTab_TabSelectionOption>::allCases() {
    using enum OpenInTab_TabSelectionOption;
    // Built once, on the first call, and then returned by reference each time. Each case pairs an
    // enumerator with an identifier string, a short label and a description.
    static const std::vector<AppEnumCase<OpenInTab_TabSelectionOption>> cases{
        optionCase(selectionTextsName, frontTab, "frontTab", "active tab of frontmost window",
                   "The URL opens in the tab that is active in the browser's front window"),
        optionCase(selectionTextsName, newTabInFrontWindow, "newTabInFrontWindow", "new tab in frontmost window",
                   "The URL opens in a new tab of the browser's front window"),
        optionCase(selectionTextsName, newTabInWindow, "newTabInWindow", "new tab in window",
                   "The URL opens in a new tab of a window handed to the action"),
        optionCase(selectionTextsName, specificTab, "specificTab", "specific tab",
                   "The URL opens in a tab handed to the action"),
    };
    return cases;
}

LocalizedText QxNv_Release_OpenInTab::title() const {
    return {"intent.OpenInTab.title", "Open URL in Browser Tab", "Name of the action that loads a URL into a tab"};
}

ParameterSummary QxNv_Release_OpenInTab::parameterSummary() const {
    using S = ParameterSummary;
    // Each sentence key is this stem plus the case name and a trailing space, e.g.
    // "intent.OpenInTab.parameterSummary.targetSelection.specificTab ".
    const std::string stem = "intent.OpenInTab.parameterSummary.targetSelection.";
    // specificTab names the tab and newTabInWindow names the window. frontTab and
    // newTabInFrontWindow fall through to the default sentence, which names the browser context
    // instead. The pause is the one extra parameter in every sentence.
    return S::switchOn(
        targetSelection,
        {S::whenValue(TabSelectionOption::specificTab,
                      S::sentence(stem + "specificTab ", "Open ${newURL} in ${targetSelection} ${targetTab}",
                                  {&newURL, &targetSelection, &targetTab}, {&pauseAfterSucessInSeconds})),
         S::whenValue(TabSelectionOption::newTabInWindow,
                      S::sentence(stem + "newTabInWindow ", "Open ${newURL} in ${targetSelection} ${targetWindow}",
                                  {&newURL, &targetSelection, &targetWindow}, {&pauseAfterSucessInSeconds}))},
        S::sentence(stem + "defaultCase ", "Open ${newURL} in ${targetSelection} of ${targetContext}",
                    {&newURL, &targetSelection, &targetContext}, {&pauseAfterSucessInSeconds}));
}

std::vector<std::string> QxNv_Release_OpenInTab::applescriptLines() const {
    // In every case the returned tab data gets newURL as its title rather than a title read from
    // the page.
    switch (targetSelection.value()) {
    case TabSelectionOption::newTabInFrontWindow:
        // The window-count guard comes first, then the front-window variables line, then a new tab
        // created in FRONT_WINDOW.
        return {windowCountGuardSnippet(), std::string(frontVariablesLine),
                "set newTab to my createTabInWindow(FRONT_WINDOW, newURL)\n"
                "\n"
                "set returnValue to my makeBrowserTabData(newTab, FRONT_WINDOW, null)\n"
                "set tabTitle of returnValue to newURL\n"
                "return success(returnValue)"};
    case TabSelectionOption::newTabInWindow:
        // There is no window-count guard here: the window is found through specificWindowSnippet
        // from the id of targetWindow, which must hold a value for this choice.
        return {specificWindowSnippet(targetWindow.value()->id()),
                "set newTab to my createTabInWindow(REQUESTED_WINDOW, newURL)\n"
                "set returnValue to my makeBrowserTabData(newTab, REQUESTED_WINDOW, null)\n"
                "set tabTitle of returnValue to newURL\n"
                "\n"
                "return success(returnValue)"};
    case TabSelectionOption::specificTab:
        // The tab is found by specificTabLookupLines, and the appended lines use the nativeTab and
        // nativeWindow that follow it. The tab's URL is replaced in place; no new tab is opened.
        return {windowCountGuardSnippet(), specificTabLookupLines(*targetTab.value()) +
                                               "\n"
                                               "set URL of nativeTab to newURL\n"
                                               "set returnValue to my makeBrowserTabData(nativeTab, nativeWindow, null)\n"
                                               "set tabTitle of returnValue to newURL\n"
                                               "\n"
                                               "return success(returnValue)"};
    // frontTab leaves the switch, so the script after it serves this choice.
    case TabSelectionOption::frontTab:
        break;
    }
    return {windowCountGuardSnippet(), std::string(frontVariablesLine),
            "set URL of FRONT_TAB to newURL\n"
            "\n"
            "set returnValue to my makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)\n"
            "set tabTitle of returnValue to newURL\n"
            "return success(returnValue)"};
}

std::expected<IntentResult, IntentError> QxNv_Release_OpenInTab::perform() {
    // The trimmed text only tells whether anything was entered; the URL is
    // checked and sent as entered.
    if (trimmingWhitespacesAndNewlines(newURL.value()).empty()) return std::unexpected(newURL.needsValueError());
    // Empty and malformed URLs both end with the same needs-value error, before any browser is
    // touched.
    if (!isValidURL(newURL.value())) return std::unexpected(newURL.needsValueError());
    // Only the two choices that hand over an entity go through adoption, and an adoption error
    // ends the run before any script starts.
    switch (targetSelection.value()) {
    case TabSelectionOption::specificTab:
        if (auto adopted = adoptBrowserOf(targetTab, targetContext); !adopted) return std::unexpected(adopted.error());
        break;
    case TabSelectionOption::newTabInWindow:
        if (auto adopted = adoptBrowserOf(targetWindow, targetContext); !adopted) return std::unexpected(adopted.error());
        break;
    case TabSelectionOption::frontTab:
    case TabSelectionOption::newTabInFrontWindow:
        break;
    }
    // targetContext is read only after the adoption step above. The URL travels as a named value,
    // not inside the script text.
    auto runner = startActionRunner(applescriptLines(), targetContext.value(), {{"newUrl", newURL.value()}});
    const auto opened = runner->runReturningTabData();
    if (!opened) return std::unexpected(actionError(opened.error()));
    // Failures return before this line, so the pause follows only a successful run.
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    // The entity is built with the runner's targetContext, not the parameter's.
    return IntentResult::result(makeBrowserTabEntity(*opened, runner->targetContext));
}

} // namespace navorel
