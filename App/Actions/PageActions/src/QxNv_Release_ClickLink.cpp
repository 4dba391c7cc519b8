/*
 * Click Link: clicks a link found by its text, matched exactly or by containment, and reports
 * whether the page function answered true. The option's display texts are built once on first use.
 * javascriptText passes the label and a JavaScript boolean to clickLinkLabelled. perform runs it
 * through runPageAction with the label as the required text.
 */
#include "PageActions/QxNv_Release_ClickLink.h"

#include "Intents/OptionTexts.h"

namespace navorel {

namespace {
// Stem of the option's keys, giving e.g.
// "appEnum.ClickLink.LinkSelectionOption.typeDisplayRepresentation".
constexpr std::string_view linkSelectionTextsName = "ClickLink.LinkSelectionOption";
} // namespace

LocalizedText AppEnumDefinition<ClickLink_LinkSelectionOption>::typeDisplayRepresentation() {
    // A function-local static: built on the first call and returned unchanged afterwards.
    static const LocalizedText text = optionTypeText(
        linkSelectionTextsName, "Match link", "Name of the choice of how Click Link compares link texts");
    return text;
}

const std::vector<AppEnumCase<ClickLink_LinkSelectionOption>>& AppEnumDefinition<ClickLink_LinkSelectionOption>::allCases() {
    using enum ClickLink_LinkSelectionOption;
    // Each case's raw value is its name, and the cases are offered in this order.
    static const std::vector<AppEnumCase<ClickLink_LinkSelectionOption>> cases{
        optionCase(linkSelectionTextsName, labelExact, "labelExact", "whose label is exactly",
                   "Click Link takes a link whose text equals the link text"),
        optionCase(linkSelectionTextsName, labelContaining, "labelContaining", "whose label contains",
                   "Click Link takes a link whose text contains the link text"),
    };
    return cases;
}

LocalizedText QxNv_Release_ClickLink::title() const {
    return {"intent.ClickLink.title", "Click Link", "Name of the action that clicks a link of a web page by its text"};
}

ParameterSummary QxNv_Release_ClickLink::parameterSummary() const {
    using S = ParameterSummary;
    const std::string stem = "intent.ClickLink.parameterSummary.tabSelection.";
    return S::switchOn(
        tabSelection,
        {S::whenValue(TabSelectionOption::specificTab,
                      S::sentence(stem + "specificTab ", "Click link ${linkSelection} ${label} in ${tabSelection} ${targetTab}",
                                  {&label, &linkSelection, &tabSelection, &targetTab}, {&pauseAfterSucessInSeconds}))},
        S::sentence(stem + "defaultCase ",
                    "Click link ${linkSelection} ${label} in ${tabSelection} of ${targetContext}",
                    {&label, &linkSelection, &tabSelection, &targetContext}, {&pauseAfterSucessInSeconds}));
}

std::string QxNv_Release_ClickLink::javascriptText() const {
    // labelExact passes true, labelContaining false; label "Sign in" matched exactly gives "return
    // [\n  clickLinkLabelled(\n    String.raw`Sign in`,\n    true\n  )\n]".
    return "return [\n"
           "  clickLinkLabelled(\n"
           "    " + rawStringLiteral(label.value()) + ",\n"
           "    " + std::string(javascriptBoolean(linkSelection.value() == LinkSelectionOption::labelExact)) + "\n"
           "  )\n"
           "]";
}

std::expected<IntentResult, IntentError> QxNv_Release_ClickLink::perform() {
    const auto ran = runPageAction({tabSelection, targetTab, targetContext},
                                   {.requiredText = &label, .javascript = [this] { return javascriptText(); }});
    if (!ran) return std::unexpected(ran.error());
    // Any answer other than "true", including an error text from the page, ends as a false result
    // without the pause.
    if (!answeredTrue(ran->texts)) return IntentResult::result(false);
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result(true);
}

} // namespace navorel
