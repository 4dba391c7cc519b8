/*
 * Shared helpers for the menu actions. One group builds parameter definitions, each with a
 * localization key, English text and a one-line translator comment. Another group runs a lookup.
 * activateMenuTarget takes an input turn and brings the program forward, yielding the running
 * application. findMenuItem uses that application to resolve a MenuItemQuery. Its errors become
 * ActionErrors through lookupError, and reportedError chooses between two lookups' errors. After a
 * selection, pauseAfterSelecting and menuItemResult finish the action.
 */
#include "MenuActions/MenuActionFrame.h"

#include "AppIntentsHelpers/NumericAppEnum.h"
#include "BrowserHandling/BrowserTargetContextsProvider.h"
#include "BrowserHandling/TaskWait.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Logging/SystemLog.h"
#include "StringExtensions/StringExtensions.h"
#include "TabActions/BrowserActionFrame.h"
#include "Workspace/Workspace.h"

#include <algorithm>

namespace navorel {

namespace {

// A program killed while its menus are read leaves the accessibility bus a
// moment before its process is gone: how long a lookup that found nothing
// waits to see whether it ends, and in what steps.
constexpr double endingGrace = 0.3;
// The wait is endingGrace seconds in all, checked every endingPause seconds.
constexpr double endingPause = 0.02;

// Translator comments must stay on one line, so "Edit\n\nCopy" becomes "Edit  Copy". Only '\n' is
// replaced.
std::string lineFeedsAsBlanks(std::string_view text) {
    std::string out(text);
    std::ranges::replace(out, '\n', ' ');
    return out;
}

constexpr std::string_view selectionHelpStart = "You can look up a menu item or sub menu by either \u2026\n\n"
                                                "- its \"title\", e.g. `Contacts\u2026`\n"
                                                "- its \"path\", e.g. `Edit > AutoFill > Contacts\u2026`\n"
                                                "- its \"segmented path\", e.g. `Edit`, `AutoFill`, `Contacts\u2026`";
// This line is added only for actions that accept a Menu Item reference.
constexpr std::string_view selectionHelpReference =
    "\n- its \"reference\", i.e. a \u27eaMenu Item\u27eb object returned by another Shortcuts action.";
constexpr std::string_view selectionHelpEnd =
    "\n\nA menu path is a single string containing the path segments separated by \">\".\n\n"
    "Leading and trailing whitespace in segments is trimmed. The lookup deals gracefully with segments ending in "
    "either an ellipses or triple dots, if either variant exists in the menu structure, it'll be found.";

} // namespace

// For example, ("Select Menu Item", "post action delay", "Pause after selecting") gives: Label for
// the post action delay input of the Select Menu Item action; Shortcuts displays it as "Pause
// after selecting".
std::string inputLabelComment(std::string_view action, std::string_view input, std::string_view english) {
    return "Label for the " + std::string(input) + " input of the " + std::string(action) +
           " action; Shortcuts displays it as \"" + std::string(english) + "\".";
}

// The English text is flattened to one line. Any text mentioning Navorel gets a note telling
// translators to keep that word.
std::string inputHelpComment(std::string_view action, std::string_view input, std::string_view english) {
    std::string comment = "Help text for the " + std::string(input) + " input of the " + std::string(action) +
                          " action; it tells the user: " + lineFeedsAsBlanks(english);
    if (english.find("Navorel") != std::string_view::npos) comment += " Keep Navorel verbatim.";
    return comment;
}

// No action is named, because the same input text is shared by several actions.
std::string sharedInputHelpComment(std::string_view input, std::string_view english) {
    return "Instructions for configuring the shared " + std::string(input) + " input; the text explains: " +
           lineFeedsAsBlanks(english);
}

// The keyboard options below turn off autocorrect, smart quotes and smart dashes. Those features
// would rewrite typed characters such as quotes, hyphens or "...", so the text would no longer
// equal the menu label it must match.
ParameterDefinition<std::optional<std::string>> menuTextParameter(std::string_view action, std::string_view actionKey,
                                                                  std::string name, std::string_view inputWords,
                                                                  std::string title, std::string descriptionKey,
                                                                  std::string description) {
    // Both comments and the title key are built before the return statement moves name, title and
    // description into the result. Building them later would read moved-from strings.
    std::string descriptionComment =
        descriptionKey == menuItemPathDescriptionKey ? sharedInputHelpComment("menu item path", description)
                                                     : inputHelpComment(action, inputWords, description);
    // For example, actionKey "SelectMenuItem" and name "mainMenuItem" give
    // "intent.SelectMenuItem.parameter.mainMenuItem.title".
    std::string titleKey = "intent." + std::string(actionKey) + ".parameter." + name + ".title";
    std::string titleComment = inputLabelComment(action, inputWords, title);
    return {
        .name = std::move(name),
        .title = {std::move(titleKey), std::move(title), std::move(titleComment)},
        .description = LocalizedText{std::move(descriptionKey), std::move(description), std::move(descriptionComment)},
        .inputOptions = InputOptions{.keyboardType = KeyboardType::asciiCapable,
                                     .capitalizationType = CapitalizationType::none,
                                     .multiline = false,
                                     .autocorrect = false,
                                     .smartQuotes = false,
                                     .smartDashes = false},
    };
}

// With true, the text is start, then the reference line, then the end. With false, the reference
// line is left out.
std::string menuSelectionDescription(bool withReference) {
    std::string text(selectionHelpStart);
    if (withReference) text += selectionHelpReference;
    text += selectionHelpEnd;
    return text;
}

ParameterDefinition<TargetContext> menuTargetContextParameter() {
    return {
        .name = "targetContext",
        .title = {"intent.general.parameter.targetContext.title", "Browser",
                  "Shared Shortcuts label for choosing the target context used by an action; displayed as "
                  "\"Browser\"."},
        .description = LocalizedText{"intent.general.parameter.targetContext.description",
                                     "The browser to work with.\n\nSelecting \"frontmost browser\" will only work if "
                                     "the application currently in the foreground is a supported browser.",
                                     sharedInputHelpComment("target context",
                                                            "The browser to work with.\n\nSelecting \"frontmost "
                                                            "browser\" will only work if the application currently in "
                                                            "the foreground is a supported browser.")},
        .requestValueDialog = LocalizedText{"requestValueDialog.targetContext", "Please specify the browser to use",
                                            "Question displayed if Shortcuts is missing the target context value; it "
                                            "asks the user: Please specify the browser to use"},
        .optionsProvider = std::make_shared<BrowserTargetContextsProvider>(),
        // Menus belong to every program, not to browsers only.
        .takesAnyProgram = true,
    };
}

// An unset value, or one that isBlank accepts, fails with the parameter's own needs-value error.
// Anything else passes.
std::expected<void, IntentError> requireText(const TextParameter& text) {
    if (!text.value() || isBlank(*text.value())) return std::unexpected(text.needsValueError());
    return {};
}

// The input turn comes first, and if it can't be taken its error is returned before the app is
// touched. On success the turn is moved into the returned MenuTarget together with the
// application.
std::expected<MenuTarget, IntentError>
activateMenuTarget(const TargetContext& target, std::optional<std::string_view> logCategory, std::source_location where) {
    auto turn = takeInputTurn(target, InputUse::menu);
    if (!turn) return std::unexpected(turn.error());
    auto application = target.activateApp();
    if (application) return MenuTarget{std::move(*turn), std::move(application->application)};
    // A program that has quit gets the appQuit error with the target's name, not the generic
    // activation error.
    if (application.error().kind == ActivationError::Kind::quit) {
        return std::unexpected(IntentError(actionError(AllyError::appQuit, target.name())));
    }
    // Passing no category skips both the diagnostics entry and the system log, but the error is
    // returned either way.
    if (logCategory) {
        DiagnosticsManager::log("\U0001F534 App could not be found", where);
        SystemLog(std::string(*logCategory)).error("App could not be found", where);
    }
    ActionError error = actionError(AllyError::appCouldNotBeActivated);
    // The generic error keeps its kind but takes the activation failure's own message.
    error.message = application.error().message;
    return std::unexpected(IntentError(std::move(error)));
}

// Only the not-found and no-menu-bar errors trigger the wait; a found item or any other error
// returns at once. If the program ends within the grace period, the result becomes appQuit.
// Otherwise the original error is returned unchanged.
std::expected<AllyMenuItem, AllyError> unlessQuit(std::expected<AllyMenuItem, AllyError> found,
                                                  const RunningApplication& application) {
    if (found || (found.error() != AllyError::menuItemNotFound && found.error() != AllyError::appHasNoMenuBar)) return found;
    if (!waitUntil([&] { return application.isTerminated(); }, endingGrace, endingPause)) return found;
    return std::unexpected(AllyError::appQuit);
}

// `application` is dereferenced, so it must not be null. A missing path or title is looked up as
// an empty string.
std::expected<AllyMenuItem, AllyError> findMenuItem(const std::shared_ptr<RunningApplication>& application,
                                                    const MenuItemQuery& query) {
    const auto lookUp = [&]() -> std::expected<AllyMenuItem, AllyError> {
        switch (query.selection) {
        case MenuItemBasicsSelection::path:
            return AllyMenuItem::fromPath(application, query.path.value_or(""), query.isCaseInsensitive);
        case MenuItemBasicsSelection::segmentedPath:
            return AllyMenuItem::fromPathSegments(application, query.pathSegments, query.isCaseInsensitive);
        // Title breaks out to the call after the switch, so any selection value not listed also
        // ends up in fromTitle.
        case MenuItemBasicsSelection::title:
            break;
        }
        return AllyMenuItem::fromTitle(application, query.title.value_or(""), query.isCaseInsensitive,
                                       stringMatcher(query.titleFilter));
    };
    return unlessQuit(lookUp(), *application);
}

// Title-filter errors name the title text instead of the app. For example, an invalid filter on
// the title "Copy" reports "Copy".
ActionError lookupError(AllyError error, std::string_view appName, const MenuItemQuery& query) {
    switch (error) {
    case AllyError::titleFilterInvalid:
    case AllyError::titleFilterTimedOut:
        return actionError(error, query.title.value_or(""));
    default:
        return actionError(error, appName);
    }
}

// This picks the error to show when two lookups failed. If the first failed only with not-found,
// the second's error is reported. For example, not-found then appQuit gives appQuit, and
// titleFilterInvalid then anything gives titleFilterInvalid.
AllyError reportedError(AllyError first, AllyError second) {
    return first == AllyError::menuItemNotFound ? second : first;
}

// This defaults to StringFilterEnum::isExactly, so the whole title must match unless the user
// picks another filter.
ParameterDefinition<StringFilterEnum> titleFilterParameter(std::string_view action, std::string_view actionKey) {
    const std::string prefix = "intent." + std::string(actionKey) + ".parameter.titleFilterSelection.";
    constexpr std::string_view help = "Only available when searching by title.";
    return {
        .name = "titleFilterSelection",
        .title = {prefix + "title", "Title filter criteria",
                  inputLabelComment(action, "title filter selection", "Title filter criteria")},
        .description = LocalizedText{prefix + "description", std::string(help),
                                     inputHelpComment(action, "title filter selection", help)},
        .defaultValue = StringFilterEnum::isExactly,
    };
}

// Each action supplies its own label, but the help text and the false default are the same for
// all.
ParameterDefinition<bool> caseInsensitiveParameter(std::string_view action, std::string_view actionKey, std::string title) {
    const std::string prefix = "intent." + std::string(actionKey) + ".parameter.isFilterCaseInsensitive.";
    constexpr std::string_view help = "Enable if lowercase and uppercase shouldn't make a difference. Only available "
                                      "when searching by title or path.";
    std::string titleComment = inputLabelComment(action, "is filter case insensitive", title);
    return {
        .name = "isFilterCaseInsensitive",
        .title = {prefix + "title", std::move(title), std::move(titleComment)},
        .description = LocalizedText{prefix + "description", std::string(help),
                                     inputHelpComment(action, "is filter case insensitive", help)},
        .defaultValue = false,
    };
}

// This defaults to raiseError, so any action using it fails on a failed lookup unless the user
// changes it.
ParameterDefinition<ErrorHandlingSelection> errorHandlingParameter(std::string_view action, std::string_view actionKey,
                                                                   std::string title, std::string_view description) {
    const std::string prefix = "intent." + std::string(actionKey) + ".parameter.errorHandlingOption.";
    std::string titleComment = inputLabelComment(action, "error handling option", title);
    return {
        .name = "errorHandlingOption",
        .title = {prefix + "title", std::move(title), std::move(titleComment)},
        .description = LocalizedText{prefix + "description", std::string(description),
                                     inputHelpComment(action, "error handling option", description)},
        .defaultValue = ErrorHandlingSelection::raiseError,
    };
}

ParameterDefinition<PostActionDelay> postActionDelayParameter(std::string_view action, std::string_view actionKey) {
    const std::string prefix = "intent." + std::string(actionKey) + ".parameter.postActionDelay.";
    return {
        .name = "postActionDelay",
        .title = {prefix + "title", "Pause after selecting",
                  inputLabelComment(action, "post action delay", "Pause after selecting")},
        .description = LocalizedText{prefix + "description", "This adds a short pause after selecting the menu item.",
                                     inputHelpComment(action, "post action delay",
                                                      "This adds a short pause after selecting the menu item.")},
        .defaultValue = PostActionDelay::none,
    };
}

// A delay of zero seconds or less does nothing. Any positive delay goes through the ActionPauseKey
// dependency instead of sleeping here.
void pauseAfterSelecting(PostActionDelay delay) {
    const double seconds = doubleValue(delay);
    if (seconds > 0) dependency<ActionPauseKey>()(seconds);
}

// If no entity can be made from the item, the action still succeeds, with an empty result.
IntentResult menuItemResult(const AllyMenuItem& item) {
    if (auto entity = MenuItemEntity::make(item)) return IntentResult::result(*entity);
    return IntentResult::result();
}

} // namespace navorel
