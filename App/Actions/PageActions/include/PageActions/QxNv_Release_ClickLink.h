/*
 * Declares the Click Link intent and the enum registration for its matching rule. The intent's
 * fields are its parameters: target context, tab choice, tab, matching rule, link text and pause.
 * parameters() hands them to the intent framework in that order. perform() runs the action, and
 * javascriptText() gives the script it sends to the page. Localization keys in the texts follow
 * "intent.ClickLink.parameter.<name>.title" and ".description".
 */
#pragma once

#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// How Click Link compares the link text with the text of a link: equal once
// both are trimmed, or contained in it; letter case matters in both.
enum class ClickLink_LinkSelectionOption { labelExact, labelContaining };

// The enum's registration: a type name, a display title and the list of its cases, all of which
// the intent framework reads.
template <>
struct AppEnumDefinition<ClickLink_LinkSelectionOption> {
    static constexpr std::string_view typeName = "ClickLink_LinkSelectionOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<ClickLink_LinkSelectionOption>>& allCases();
};

// Click Link: clicks the first link of the page, in document order, whose
// text matches the link text; answers whether one was clicked and pauses only
// after a click.
class QxNv_Release_ClickLink final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_ClickLink";
    using LinkSelectionOption = ClickLink_LinkSelectionOption;

    // The target context, described in terms of the tab choice.
    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    // Defaults to the exact match. Both cases are listed as supported values, so neither is hidden
    // from the user.
    Parameter<LinkSelectionOption> linkSelection{{
        .name = "linkSelection",
        .title = {"intent.ClickLink.parameter.linkSelection.title", "Match link",
                  "Title of the choice of how the link text is compared with a link's text"},
        .description = LocalizedText{
            "intent.ClickLink.parameter.linkSelection.description",
            "When the desired link is looked up by matching \u27e8Link text\u27e9 against the link's text label, "
            "should the comparison be strict (upper-/lowercase and leading/trailing whitespace matter)? Or should a "
            "link be considered \"the one\" if its text label *contains* the link text (e.g., a link text \"board\" "
            "would match a link labelled \"Dashboard\")?",
            "Help text of the choice of how links are matched; keep \u27e8Link text\u27e9 unchanged"},
        .defaultValue = LinkSelectionOption::labelExact,
        .supportedValues = {LinkSelectionOption::labelExact, LinkSelectionOption::labelContaining},
    }};
    // No default value. When the text is missing, the framework asks the question in
    // requestValueDialog. The text uses the shared page-text keyboard settings.
    Parameter<std::string> label{{
        .name = "label",
        .title = {"intent.ClickLink.parameter.label.title", "Link text", "Title of the text of the link to click"},
        .description = LocalizedText{"intent.ClickLink.parameter.label.description",
                                     "When looking up links, this is the text the link labels will be matched against "
                                     "by the rule selected in \u27e8Match link\u27e9.",
                                     "Help text of the link text; keep \u27e8Match link\u27e9 unchanged"},
        .requestValueDialog = LocalizedText{"intent.ClickLink.parameter.label.requestValueDialog", "What's the link text?",
                                            "Question when Click Link has no link text"},
        .inputOptions = pageTextInputOptions(),
    }};
    // Built by the shared helper, which keys its texts under
    // "intent.ClickLink.parameter.pauseAfterSucessInSeconds". Only the English title and
    // description are given here.
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter(
        "ClickLink", "Pause after clicking",
        "Add a pause before proceeding to the next action in the workflow. (This pause will only occur if the link "
        "was found and could be clicked.)")};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    // The order of this list is the order in which the parameters are exposed. Each field appears
    // once.
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &linkSelection, &label, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // The JavaScript sent to the page.
    std::string javascriptText() const;
};

} // namespace navorel
