#pragma once

// What the four menu actions share: the texts and input options of their
// parameters, the check of a required text, the browser resolution and
// activation they begin with, the three ways of naming an item, the pause
// after a press and how an accessibility failure reaches the workflow tool.

#include "AllyKit/AllyError.h"
#include "AllyKit/AllyMenuItem.h"
#include "AllyKit/MenuLookupOptions.h"
#include "BrowserHandling/TargetContext.h"
#include "Intents/IntentError.h"
#include "Intents/IntentResult.h"
#include "Intents/Parameter.h"
#include "KeyActions/InputTurn.h"
#include "KeyActions/PostActionDelay.h"
#include "MenuHandling/MenuItemEntity.h"

#include <expected>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

using TextParameter = Parameter<std::optional<std::string>>;

// Translator comments in the form every menu action's texts use; `input` is
// the parameter's name split into lower-case words ("path segment1").
std::string inputLabelComment(std::string_view action, std::string_view input, std::string_view english);
std::string inputHelpComment(std::string_view action, std::string_view input, std::string_view english);
// The same for a help text that several actions share.
std::string sharedInputHelpComment(std::string_view input, std::string_view english);

// A text the user types into a menu action: single line, ASCII keyboard and
// nothing corrected or capitalised. Help text keys are given whole because
// some are shared between actions.
ParameterDefinition<std::optional<std::string>> menuTextParameter(std::string_view action, std::string_view actionKey,
                                                                  std::string name, std::string_view inputWords,
                                                                  std::string title, std::string descriptionKey,
                                                                  std::string description);

// The shared help text of a path parameter.
inline constexpr std::string_view menuItemPathDescriptionKey = "intent.general.parameter.menuItemPath.description";
inline constexpr std::string_view menuItemPathDescription =
    "The menu item's hierarchical path, starting at the main menu, separated by \">\" characters, e.g. `View > "
    "Translation > Translate to German`.\n\nDuring the lookup, the path will be split up by \">\", and any leading or "
    "trailing whitespace in the single segments will be trimmed.";

// The help text of a menu item choice; `withReference` adds the fourth way.
std::string menuSelectionDescription(bool withReference);

ParameterDefinition<TargetContext> menuTargetContextParameter();

// The earlier found item that Select Menu Item and Is Menu Item Enabled take.
template <class T>
ParameterDefinition<T> menuItemReferenceParameter() {
    return {
        .name = "menuItem",
        .title = {"intent.general.parameter.menuItem.title", "Menu item reference",
                  "Shared Shortcuts label for choosing the menu item used by an action; displayed as \"Menu item "
                  "reference\"."},
        .description = LocalizedText{"intent.general.parameter.menuItem.description",
                                     "The result of another menu action of Navorel.",
                                     "Instructions for configuring the shared menu item input; the text explains: The "
                                     "result of another menu action of Navorel. Keep Navorel verbatim."},
    };
}

// A text counts as given when it holds something besides white space and
// line breaks; otherwise the parameter's needs-value error (no dialog of the
// action's own).
std::expected<void, IntentError> requireText(const TextParameter& text);


// Parameters that several menu actions share under keys of their own
// ("intent.<actionKey>.parameter.<name>"): the title filter, the case switch
// (its English title differs) and what a failed lookup does.
ParameterDefinition<StringFilterEnum> titleFilterParameter(std::string_view action, std::string_view actionKey);
ParameterDefinition<bool> caseInsensitiveParameter(std::string_view action, std::string_view actionKey, std::string title);
ParameterDefinition<ErrorHandlingSelection> errorHandlingParameter(std::string_view action, std::string_view actionKey,
                                                                   std::string title, std::string_view description);

// Activates the target's program (see `TargetContext::activateApp`): one
// that runs is brought forward, an installed one that does not run is
// started, and either is waited for until it shows a window. A program that
// could not be had fails with `appCouldNotBeActivated`, whose message names
// it and says why (after the two log lines under `logCategory` when the
// action writes them); one that ran and ended meanwhile with `appQuit`.
// Bringing a program forward moves the focus, so it waits for the input turn
// first (see `takeInputTurn`) and answers it with the program: the action
// holds it until it has pressed its item, or lets it go once it needs the
// focus no more.
struct MenuTarget {
    std::optional<InputTurn> turn;
    std::shared_ptr<RunningApplication> application;
};
std::expected<MenuTarget, IntentError>
activateMenuTarget(const TargetContext& target, std::optional<std::string_view> logCategory,
                   std::source_location where = std::source_location::current());

// One way of naming a menu item with the values of its parameters; the
// values of the other ways are not looked at.
struct MenuItemQuery {
    MenuItemBasicsSelection selection = MenuItemBasicsSelection::title;
    std::optional<std::string> title;
    StringFilterEnum titleFilter = StringFilterEnum::isExactly;
    std::optional<std::string> path;
    // The main menu title and up to four segments below it.
    std::vector<std::optional<std::string>> pathSegments;
    bool isCaseInsensitive = false;
};

// A lookup that ended without the item, or without a menu bar, in a program
// that has ended meanwhile is `appQuit`: its menus went with it.
std::expected<AllyMenuItem, AllyError> findMenuItem(const std::shared_ptr<RunningApplication>& application,
                                                    const MenuItemQuery& query);
// The same answer for a lookup made otherwise (by a menu item's reference).
std::expected<AllyMenuItem, AllyError> unlessQuit(std::expected<AllyMenuItem, AllyError> found,
                                                  const RunningApplication& application);

// A failed lookup as the action reports it: a message about the program
// names `appName`, one about the title filter names the filter as given.
ActionError lookupError(AllyError error, std::string_view appName, const MenuItemQuery& query = {});
// Of two failed lookups the one to report: a lookup that could not be
// finished tells more than one that found nothing.
AllyError reportedError(AllyError first, AllyError second);

ParameterDefinition<PostActionDelay> postActionDelayParameter(std::string_view action, std::string_view actionKey);

// Waits the delay's seconds through the actions' pause; none returns at once.
void pauseAfterSelecting(PostActionDelay delay);

// The item as an entity, or the empty result when its application gives no
// target.
IntentResult menuItemResult(const AllyMenuItem& item);

} // namespace navorel
