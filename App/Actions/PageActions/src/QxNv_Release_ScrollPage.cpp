/*
 * Scroll By/To: scrolls the window to a position or by a number of pixels. The mode picks
 * window.scroll or window.scrollBy, the top or left property, and whether the amount is negated.
 * signedAmount writes the number without overflow. perform runs the statement with no required
 * text and pauses after any successful run.
 */
#include "PageActions/QxNv_Release_ScrollPage.h"

#include "Intents/OptionTexts.h"

namespace navorel {

namespace {

// Stem of the mode's display-text keys, e.g.
// "appEnum.ScrollPage.Mode.caseDisplayRepresentation.upTo".
constexpr std::string_view modeTextsName = "ScrollPage.Mode";

// The amount, or its negation, as a decimal integer; the negation of the
// most negative amount is written out rather than overflowing.
std::string signedAmount(std::int64_t amount, bool negated) {
    // Zero is written "0" even when negated, never "-0".
    if (!negated || amount == 0) return std::to_string(amount);
    // A positive amount only needs a sign: 5 negated gives "-5".
    if (amount > 0) return "-" + std::to_string(amount);
    // Unsigned subtraction gives the magnitude of a negative amount: -5 gives "5", and the most
    // negative int64 gives "9223372036854775808", which an int64 cannot hold.
    return std::to_string(std::uint64_t(0) - static_cast<std::uint64_t>(amount));
}

} // namespace

LocalizedText AppEnumDefinition<ScrollPage_Mode>::typeDisplayRepresentation() {
    // Built anew on each call, unlike the cached cases below.
    return optionTypeText(modeTextsName, "Scroll mode and direction",
                                       "Name of the choice of how Scroll By/To scrolls");
}

const std::vector<AppEnumCase<ScrollPage_Mode>>& AppEnumDefinition<ScrollPage_Mode>::allCases() {
    using enum ScrollPage_Mode;
    // Built once on first call; each raw value is the case's name, and the order here is the order
    // offered.
    static const std::vector<AppEnumCase<ScrollPage_Mode>> cases{
        optionCase(modeTextsName, upTo, "upTo", "up to", "Scrolls to an absolute vertical position"),
        optionCase(modeTextsName, leftTo, "leftTo", "left to", "Scrolls to an absolute horizontal position"),
        optionCase(modeTextsName, upBy, "upBy", "up by", "Moves the page content up by a number of pixels"),
        optionCase(modeTextsName, downBy, "downBy", "down by", "Moves the page content down by a number of pixels"),
        optionCase(modeTextsName, leftBy, "leftBy", "left by", "Moves the page content left by a number of pixels"),
        optionCase(modeTextsName, rightBy, "rightBy", "right by", "Moves the page content right by a number of pixels"),
    };
    return cases;
}

LocalizedText QxNv_Release_ScrollPage::title() const {
    return {"intent.ScrollPage.title", "Scroll By/To", "Name of the action that scrolls a web page"};
}

ParameterSummary QxNv_Release_ScrollPage::parameterSummary() const {
    using S = ParameterSummary;
    const std::string stem = "intent.ScrollPage.parameterSummary.tabSelection.";
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence(stem + "specificTab ",
                                                 "Scroll ${mode} ${pixels} pixels in ${tabSelection} ${targetTab}",
                                                 {&mode, &pixels, &tabSelection, &targetTab},
                                                 {&pauseAfterSucessInSeconds}))},
                       S::sentence(stem + "defaultCase ",
                                   "Scroll ${mode} ${pixels} pixels in ${tabSelection} of ${targetContext}",
                                   {&mode, &pixels, &tabSelection, &targetContext}, {&pauseAfterSucessInSeconds}));
}

std::string QxNv_Release_ScrollPage::javascriptText() const {
    // The defaults, scrollBy on top and not negated, are exactly upBy, which is why that case
    // changes nothing.
    std::string_view method = "scrollBy";
    std::string_view property = "top";
    bool negated = false;
    // downBy 100 gives "window.scrollBy({ top: -100 })", rightBy 30 gives "window.scrollBy({ left:
    // -30 })" and leftTo 0 gives "window.scroll({ left: 0 })". The "To" modes use the amount as a
    // position, so they never negate it.
    switch (mode.value()) {
    case Mode::upTo: method = "scroll"; break;
    case Mode::leftTo: method = "scroll"; property = "left"; break;
    case Mode::upBy: break;
    case Mode::downBy: negated = true; break;
    case Mode::leftBy: property = "left"; break;
    case Mode::rightBy: property = "left"; negated = true; break;
    }
    return "window." + std::string(method) + "({ " + std::string(property) + ": " +
           signedAmount(pixels.value(), negated) + " })";
}

std::expected<IntentResult, IntentError> QxNv_Release_ScrollPage::perform() {
    // The statement returns nothing, so a run in which it executed answers the
    // empty-return marker; whatever the list holds counts as success.
    const auto ran =
        runPageAction({tabSelection, targetTab, targetContext}, {.javascript = [this] { return javascriptText(); }});
    if (!ran) return std::unexpected(ran.error());
    // Reached after any successful run, since a scroll has no answer to check.
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result();
}

} // namespace navorel
