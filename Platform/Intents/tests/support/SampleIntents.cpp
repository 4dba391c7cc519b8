#include "support/SampleIntents.h"

#include <algorithm>
#include <stdexcept>

namespace navorel::sample {

Target frontmostTarget() { return {".focussed", "frontmost browser"}; }

std::vector<Target> knownTargets() {
    return {frontmostTarget(), {"com.google.chrome", "Google Chrome"}, {"org.chromium.chromium", "Chromium"}};
}

IntentItemCollection<Target> TargetsProvider::results() const {
    const auto targets = knownTargets();
    return {{
        {LocalizedText{"entity.SampleTarget.query.section.dynamic", "Dynamic"}, {{targets[0], std::nullopt}}},
        {LocalizedText{"entity.SampleTarget.query.section.installed", "Installed browsers"},
         {{targets[1], std::nullopt}, {targets[2], std::nullopt}}},
    }};
}

std::vector<Target> TargetQuery::entitiesFor(const std::vector<std::string>& identifiers) const {
    std::vector<Target> out;
    for (const auto& target : knownTargets()) {
        if (std::ranges::find(identifiers, target.id()) != identifiers.end()) out.push_back(target);
    }
    return out;
}

ParameterSummary SampleAction::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(selection,
                       {S::whenValue(Selection::specific,
                                     S::sentence("intent.Sample.parameterSummary.selection.specific ",
                                                 "Close ${selection} ${tab}", {&selection, &tab}, {&note}))},
                       S::switchOn(count,
                                   {S::whenValue(std::int64_t{1},
                                                 S::sentence("intent.Sample.parameterSummary.selection.defaultCase.count.1 ",
                                                             "Close ${selection} in ${target}", {&selection, &target}))},
                                   S::sentence("intent.Sample.parameterSummary.selection.defaultCase.count.defaultCase ",
                                               "Close ${count} tabs in ${target}", {&count, &target})));
}

std::expected<IntentResult, IntentError> SampleAction::perform() {
    if (selection.value() == Selection::specific && !tab.value()) return std::unexpected(tab.needsValueError());
    if (note.value() == "fail") {
        return std::unexpected(ActionError{"SampleError", "noOpenWindows", "The browser doesn't have any open windows"});
    }
    if (note.value() == "throw") throw std::runtime_error("library failure");
    if (tab.value()) return IntentResult::result(*tab.value());
    return IntentResult::result(target.value());
}

void registerSampleActions(ActionRegistry& registry) {
    registry.add<SampleAction>();
    registry.addEnum<Selection>();
}

} // namespace navorel::sample
