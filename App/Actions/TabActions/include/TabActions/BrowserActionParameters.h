#pragma once

// The half of the browser action frame that an action's declaration needs:
// its common parameters, the check that a "specific" choice comes with its tab
// or window, and the pause after success. The runner and the error it hands
// on are in TabActions/BrowserActionFrame.h, for the actions' sources.

#include "BrowserHandling/BrowserTabEntity.h"
#include "BrowserHandling/BrowserWindowEntity.h"
#include "BrowserHandling/TargetContext.h"
#include "Intents/IntentError.h"
#include "Intents/Parameter.h"
#include "TabActions/PauseOption.h"
#include "TabActions/TabSelectionOption.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Which help text the browser parameter shows: the plain one, or one that
// says the browser is ignored while a specific tab or window is chosen.
enum class TargetContextDescription { plain, tabSelection, targetWindow };

ParameterDefinition<TargetContext> targetContextParameter(TargetContextDescription description);
// Defaults to the front tab.
ParameterDefinition<TabSelectionOption> tabSelectionParameter();
// Without a request dialog the workflow tool asks for the tab without a
// question of the action's own.
ParameterDefinition<std::optional<BrowserTabEntity>> targetTabParameter(bool withRequestDialog = true);
ParameterDefinition<std::optional<BrowserWindowEntity>> targetWindowParameter();
// Defaults to no pause.
ParameterDefinition<PauseOption> pauseAfterSucessParameter();
// Why a URL parameter asks again for a URL it was given: the action's
// question alone does not say what a URL must look like. None for a blank
// text, which means no URL.
std::optional<std::string> urlRefusalReason(const std::string& url);

// The check of a "specific" choice: the needs-value error of `entity` when it
// holds none; otherwise the browser the entity belongs to becomes the
// action's browser, whatever the user picked there.
template <class Entity>
std::expected<void, IntentError> adoptBrowserOf(const Parameter<std::optional<Entity>>& entity,
                                                Parameter<TargetContext>& targetContext) {
    if (!entity.value()) return std::unexpected(entity.needsValueError());
    targetContext.set(entity.value()->targetContext);
    return {};
}

// The check of the tab choice that most tab and page actions share: with a
// specific tab, `adoptBrowserOf` the tab; any other choice leaves the action's
// browser as the user picked it.
std::expected<void, IntentError> checkTabSelection(const Parameter<TabSelectionOption>& tabSelection,
                                                   const Parameter<std::optional<BrowserTabEntity>>& targetTab,
                                                   Parameter<TargetContext>& targetContext);

// A tab's own identifier, ready to stand between the double quotes of an
// AppleScript string literal: whatever it holds, it stays one literal.
// (Window identifiers go to `specificWindowSnippet`, which quotes them.)
std::string identifierLiteralContent(const BrowserTabEntity& tab);

// Lines that find the given tab by its own identifier and set `nativeTab` and
// `nativeWindow`, or answer failure code 5 when the browser has no such tab.
std::string specificTabLookupLines(const BrowserTabEntity& tab);

// The wait behind the pause after success, on the continuous clock; tests
// replace it to see the pause without sleeping through it.
struct ActionPauseKey {
    using Value = std::function<void(double seconds)>;
    static Value liveValue();
    static Value testValue() { return liveValue(); }
};

// Waits the option's seconds; no pause returns at once.
void pauseAfterSuccess(PauseOption pause);

// Nearly every browser action has these parameters: their classes are
// compiled once, in BrowserActionFrame.cpp, not again in every action's source.
extern template class Parameter<TargetContext>;
extern template class Parameter<TabSelectionOption>;
extern template class Parameter<std::optional<BrowserTabEntity>>;
extern template class Parameter<std::optional<BrowserWindowEntity>>;
extern template class Parameter<PauseOption>;

} // namespace navorel
