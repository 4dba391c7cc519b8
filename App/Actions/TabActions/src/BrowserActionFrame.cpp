/*
 * Shared scaffolding for the tab actions: parameter definitions with their localized texts,
 * AppleScript lines that find a tab by its id, and the steps each action's perform goes through.
 * An action first reconciles its browser with a chosen tab (checkTabSelection or adoptBrowserOf).
 * It then joins its script lines into one runner through startActionRunner, which arms the delayed
 * shutdown first. A failed run becomes an ActionError through actionError. pauseAfterSuccess
 * reaches its pause through the ActionPauseKey dependency, whose live value waits with Task::wait,
 * and the file ends by instantiating Parameter for every parameter type defined here.
 */
#include "TabActions/BrowserActionFrame.h"

#include "BrowserHandling/BrowserTargetContextsProvider.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"
#include "RunningAppleScript/AppleScriptLiteral.h"
#include "RunningAppleScript/FrontmostBrowserDetection.h"
#include "StringExtensions/StringExtensions.h"
#include "TaskExtensions/Task.h"

namespace navorel {

namespace {

// Picks the browser help text. The tabSelection and targetWindow variants append a note about the
// tab or window choice and get their own keys. Their translator comments extend the shared one,
// asking that the bracketed parameter name stay unchanged.
LocalizedText targetContextDescription(TargetContextDescription description) {
    const std::string browserHelp =
        "The browser to work with.\n\n"
        "Selecting \"frontmost browser\" will only work if the application currently in the foreground is a "
        "supported browser.";
    const std::string comment = "Help text of the browser parameter of a browser action";
    switch (description) {
    case TargetContextDescription::tabSelection:
        return {"intent.general.parameter.targetContext.description.variant.tabSelection",
                browserHelp + "\n\nOnly available if \u27e8Target tab\u27e9 isn't set to \"specific tab\".",
                comment + " that can also work on a given tab; keep \u27e8Target tab\u27e9 unchanged"};
    case TargetContextDescription::targetWindow:
        return {"intent.general.parameter.targetContext.description.variant.targetWindow",
                browserHelp + "\n\nOnly available if \u27e8Target window\u27e9 isn't set to \"specific window\".",
                comment + " that can also work on a given window; keep \u27e8Target window\u27e9 unchanged"};
    case TargetContextDescription::plain:
        // Leaving the switch makes plain, and any value not listed, fall back to the base key and
        // text below.
        break;
    }
    return {"intent.general.parameter.targetContext.description", browserHelp, comment};
}

} // namespace

// The browser parameter. Each call builds a new BrowserTargetContextsProvider for its options and
// carries the question text for a browser action that has no browser.
ParameterDefinition<TargetContext> targetContextParameter(TargetContextDescription description) {
    return {
        .name = "targetContext",
        .title = {"intent.general.parameter.targetContext.title", "Browser", "Title of the browser parameter"},
        .description = targetContextDescription(description),
        .requestValueDialog = LocalizedText{"requestValueDialog.targetContext", "Please specify the browser to use",
                                            "Question when a browser action has no browser"},
        .optionsProvider = std::make_shared<BrowserTargetContextsProvider>(),
    };
}

// Defaults to the front tab and offers both choices; the help text quotes the option names, so it
// must follow any renaming of them.
ParameterDefinition<TabSelectionOption> tabSelectionParameter() {
    return {
        .name = "tabSelection",
        .title = {"intent.general.parameter.tabSelection.title", "Target tab", "Title of the tab choice of a tab action"},
        .description = LocalizedText{"intent.general.parameter.tabSelection.description",
                                     "Specify which tab you want to work with. The option \"active tab of frontmost "
                                     "window\" will target the currently active tab *at the time this action is "
                                     "executed*, while \"specific tab\" will let you target an existing browser tab.",
                                     "Help text of the tab choice; quotes the names of its two options"},
        .defaultValue = TabSelectionOption::frontTab,
        .supportedValues = {TabSelectionOption::frontTab, TabSelectionOption::specificTab},
    };
}

// withRequestDialog decides whether the definition carries a question text. Without it,
// requestValueDialog keeps whatever default the definition type gives it.
ParameterDefinition<std::optional<BrowserTabEntity>> targetTabParameter(bool withRequestDialog) {
    ParameterDefinition<std::optional<BrowserTabEntity>> definition{
        .name = "targetTab",
        .title = {"intent.general.parameter.targetTab.title", "Specific browser tab", "Title of a tab parameter"},
        .description = LocalizedText{"intent.general.parameter.targetTab.description",
                                     "If \u27e8Target tab\u27e9 is set to \"specific tab\", this parameter expects a "
                                     "browser tab reference.",
                                     "Help text of a tab parameter; keep \u27e8Target tab\u27e9 unchanged"},
    };
    if (withRequestDialog) {
        definition.requestValueDialog = LocalizedText{"intent.general.parameter.targetTab.requestValueDialog",
                                                      "Please provide the target tab",
                                                      "Question when a tab action has no tab to work on"};
    }
    return definition;
}

ParameterDefinition<std::optional<BrowserWindowEntity>> targetWindowParameter() {
    return {
        .name = "targetWindow",
        .title = {"intent.general.parameter.targetWindow.title", "Specific browser window", "Title of a window parameter"},
        .description = LocalizedText{"intent.general.parameter.targetWindow.description",
                                     "If \u27e8Target window\u27e9 is set to \"specific window\", this parameter "
                                     "expects a browser window reference.",
                                     "Help text of a window parameter; keep \u27e8Target window\u27e9 unchanged"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.targetWindow.requestValueDialog",
                                            "Please provide the target window",
                                            "Question when a window action has no window to work on"},
    };
}

// Defaults to p00, the case that continues at once.
ParameterDefinition<PauseOption> pauseAfterSucessParameter() {
    return {
        .name = "pauseAfterSucessInSeconds",
        .title = {"intent.general.parameter.pauseAfterSucessInSeconds.title", "Pause when done",
                  "Title of the pause an action takes after it succeeded"},
        .description = LocalizedText{"intent.general.parameter.pauseAfterSucessInSeconds.description",
                                     "Add a pause before proceeding to the next action in the workflow.",
                                     "Help text of the pause after success"},
        .defaultValue = PauseOption::p00,
    };
}

// A blank or valid URL yields no reason, so an empty argument passes this check. Anything else
// gets the localized explanation, resolved to a plain string.
std::optional<std::string> urlRefusalReason(const std::string& url) {
    if (isBlank(url) || isValidURL(url)) return std::nullopt;
    return LocalizedText{"intent.general.parameter.newURL.refusalReason",
                         "A URL starts with http://, https:// or file://, as in https://example.org, "
                         "http://localhost:8080/ or file:///home/me/page.html.",
                         "Why a URL given on a command line was refused"}
        .resolved();
}

// The tab's id as AppleScript literal content, meant to sit between double quotes in a script
// line.
std::string identifierLiteralContent(const BrowserTabEntity& tab) { return appleScriptLiteralContent(tab.id()); }

// Sets nativeTab and nativeWindow from the tab's id. The script ends with failure carrying the
// tabNotFound code when the lookup gives missing value or null. The last line has no trailing
// newline, so callers add their own "\n" before what follows.
std::string specificTabLookupLines(const BrowserTabEntity& tab) {
    return "set tabID to \"" + identifierLiteralContent(tab) + "\"\n"
           "set nativeObjects to my findNativeTabAndWindowForTabID(tabID)\n"
           "if nativeObjects is missing value or nativeObjects is null then\n"
           "  return failure(" + std::to_string(rawValue(AppleScriptRuntimeError::tabNotFound)) + ")\n"
           "end if\n"
           "\n"
           "set {nativeTab, nativeWindow} to nativeObjects";
}

// Joins the lines with one newline between each, with no trailing newline; an empty list gives an
// empty payload. The arguments and JavaScript are moved into the runner.
std::shared_ptr<Scriptacular> makeActionRunner(const std::vector<std::string>& lines, const TargetContext& targetContext,
                                               Scriptacular::Arguments args, std::string javascript) {
    std::string payload;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) payload += '\n';
        payload += lines[i];
    }
    return Scriptacular::create(std::move(payload), std::move(args), std::move(javascript), targetContext, false);
}

// Same as makeActionRunner, but calls activateDelayedShutdownForAction before the runner is
// created; the actions in these files start their runs through this one.
std::shared_ptr<Scriptacular> startActionRunner(const std::vector<std::string>& lines,
                                                const TargetContext& targetContext, Scriptacular::Arguments args,
                                                std::string javascript) {
    activateDelayedShutdownForAction();
    return makeActionRunner(lines, targetContext, std::move(args), std::move(javascript));
}

// Succeeds at once unless the choice is specificTab. In that case the target tab's browser is
// adopted into targetContext, and that step's result is returned as is.
std::expected<void, IntentError> checkTabSelection(const Parameter<TabSelectionOption>& tabSelection,
                                                   const Parameter<std::optional<BrowserTabEntity>>& targetTab,
                                                   Parameter<TargetContext>& targetContext) {
    if (tabSelection.value() != TabSelectionOption::specificTab) return {};
    return adoptBrowserOf(targetTab, targetContext);
}

// Copies the error's type name, case name and localized text into one ActionError.
ActionError actionError(const ScriptRunError& error) {
    return ActionError{std::string(errorTypeName(error)), std::string(errorCaseName(error)),
                       localizedStringResource(error)};
}

// The live pause blocks the calling thread through Task::wait for the given number of seconds.
ActionPauseKey::Value ActionPauseKey::liveValue() {
    return [](double seconds) { Task::wait(seconds); };
}

// Looks up the current ActionPauseKey value on each call, so a replaced dependency takes effect,
// and calls it with the option's seconds from doubleValue.
void pauseAfterSuccess(PauseOption pause) { dependency<ActionPauseKey>()(doubleValue(pause)); }

// A concrete browser passes through unchanged; only TargetContext::focussed() is replaced by the
// detected frontmost browser. A failed detection is returned as an error built by actionError.
std::expected<TargetContext, IntentError> resolveFrontmostBrowser(const TargetContext& target) {
    if (target != TargetContext::focussed()) return target;
    auto browser = detectFrontmostBrowser();
    if (!browser) return std::unexpected(actionError(browser.error()));
    return std::move(*browser);
}

// Explicit instantiation definitions: Parameter's members for these five types are compiled here,
// so other files can link against them.
template class Parameter<TargetContext>;
template class Parameter<TabSelectionOption>;
template class Parameter<std::optional<BrowserTabEntity>>;
template class Parameter<std::optional<BrowserWindowEntity>>;
template class Parameter<PauseOption>;

} // namespace navorel
