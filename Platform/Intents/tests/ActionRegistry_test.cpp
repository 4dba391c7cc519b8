/*
 * Tests the registry against the sample actions: the JSON description of parameters, types and
 * summaries, how defaults are filled, how each kind of failure is reported, and that failures and
 * results keep their form through JSON. Each test builds its own registry, so no state passes
 * between tests.
 */
#include "Intents/ActionRegistry.h"
#include "support/SampleIntents.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

namespace {

// A fresh registry holding only the sample actions, which the description tests expect to be a
// single action.
ActionRegistry sampleRegistry() {
    ActionRegistry registry;
    sample::registerSampleActions(registry);
    return registry;
}

// An encoded sample tab in Chrome, used both as input and as the expected result.
json chromeTab() {
    return IntentValueTraits<sample::Tab>::encode(
        {{"com.google.chrome", "Google Chrome"}, "Example Domain", std::nullopt, {}, "com.google.chrome:7"});
}

// Gives JSON null when no parameter has that name, so a failed lookup shows up as a failed
// expectation.
json parameterNamed(const json& action, const std::string& name) {
    for (const auto& parameter : action["parameters"]) {
        if (parameter["name"] == name) return parameter;
    }
    return nullptr;
}

} // namespace

// Checks that parameters appear in declared order and that each carries its kind, default, dialog,
// options and input settings.
TEST(ActionRegistryDescription, ListsParametersInOrderWithKindsDefaultsAndOptions) {
    const json description = sampleRegistry().describe();
    ASSERT_EQ(description["actions"].size(), 1u);
    const json& action = description["actions"][0];
    EXPECT_EQ(action["name"], "Sample_CloseTab");
    // A title is written with both its catalogue key and its resolved English text.
    EXPECT_EQ(action["title"], json({{"key", "intent.Sample.title"}, {"text", "Close Sample Tab"}}));

    std::vector<std::string> names;
    for (const auto& parameter : action["parameters"]) names.push_back(parameter["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"target", "selection", "tab", "note", "count", "dictionary"}));

    const json target = parameterNamed(action, "target");
    EXPECT_EQ(target["kind"], "entity");
    EXPECT_EQ(target["type"], "SampleTarget");
    EXPECT_EQ(target["optional"], false);
    EXPECT_EQ(target["dynamicOptions"], true);
    // An entity default is written as an object with an "id".
    EXPECT_EQ(target["default"]["id"], ".focussed");
    EXPECT_EQ(target["requestValueDialog"]["text"], "Please specify the browser to use");
    ASSERT_EQ(target["options"]["sections"].size(), 2u);
    EXPECT_EQ(target["options"]["sections"][0]["title"]["key"], "entity.SampleTarget.query.section.dynamic");
    EXPECT_EQ(target["options"]["sections"][0]["items"][0]["title"], "frontmost browser");
    EXPECT_EQ(target["options"]["sections"][1]["items"][1]["value"]["id"], "org.chromium.chromium");

    const json selection = parameterNamed(action, "selection");
    EXPECT_EQ(selection["kind"], "enum");
    EXPECT_EQ(selection["default"], "front");
    EXPECT_EQ(selection["dynamicOptions"], false);
    EXPECT_EQ(selection["options"]["sections"][0]["items"][1],
              json({{"value", "specific"}, {"title", "specific tab"}}));

    const json tab = parameterNamed(action, "tab");
    EXPECT_EQ(tab["optional"], true);
    // An optional parameter without a default has no "default" member at all.
    EXPECT_FALSE(tab.contains("default"));

    EXPECT_EQ(parameterNamed(action, "note")["inputOptions"]["keyboardType"], "asciiCapable");
    EXPECT_EQ(parameterNamed(action, "note")["inputOptions"]["multiline"], false);
    EXPECT_EQ(parameterNamed(action, "count")["default"], 1);
    EXPECT_EQ(parameterNamed(action, "dictionary")["supportedTypeIdentifiers"], json({"public.json"}));
    EXPECT_EQ(parameterNamed(action, "dictionary")["inputConnectionBehavior"], "default");
}

// Enum and entity types are described once, in the top-level tables, not inside each parameter.
TEST(ActionRegistryDescription, DescribesTheEnumerationsAndEntitiesOnceWithNestedTypes) {
    const json description = sampleRegistry().describe();
    const json& enumeration = description["enums"]["SampleSelection"];
    EXPECT_EQ(enumeration["typeDisplayRepresentation"]["text"], "Target tab type");
    EXPECT_EQ(enumeration["cases"][0]["rawValue"], "front");
    EXPECT_EQ(enumeration["cases"][0]["title"]["key"], "appEnum.SampleSelection.caseDisplayRepresentation.front");

    const json& tab = description["entities"]["SampleTab"];
    EXPECT_EQ(tab["queryable"], false);
    EXPECT_EQ(tab["properties"][0]["name"], "target");
    EXPECT_EQ(tab["properties"][0]["title"]["text"], "Browser");
    EXPECT_EQ(tab["properties"][2]["optional"], true);
    EXPECT_EQ(tab["properties"][3]["kind"], "list");
    // The tab's browser is described too, though it only appears inside the tab.
    EXPECT_EQ(description["entities"]["SampleTarget"]["queryable"], true);
}

// The sample summary switches on selection, has one nested sentence case, and defaults to a second
// switch on count.
TEST(ActionRegistryDescription, SummariesSwitchOnParametersAndNest) {
    const json summary = sampleRegistry().describe()["actions"][0]["summary"];
    EXPECT_EQ(summary["switch"], "selection");
    ASSERT_EQ(summary["cases"].size(), 1u);
    EXPECT_EQ(summary["cases"][0]["value"], "specific");
    const json& specific = summary["cases"][0]["summary"];
    // The key is the literal plus the shown parameters, while the English text puts the same
    // markers in the sentence.
    EXPECT_EQ(specific["key"], "intent.Sample.parameterSummary.selection.specific ${selection} ${tab}");
    EXPECT_EQ(specific["text"], "Close ${selection} ${tab}");
    EXPECT_EQ(specific["otherParameters"], json({"note"}));
    EXPECT_EQ(summary["default"]["switch"], "count");
    EXPECT_EQ(summary["default"]["cases"][0]["value"], 1);
    EXPECT_EQ(summary["default"]["default"]["parameters"], json({"count", "target"}));
}

// Only note is given, so the rest come from defaults; a given target then overrides its default.
TEST(RunningActions, FillsDefaultsFromTheParameterAndFromTheOptionsProvider) {
    auto registry = sampleRegistry();
    auto action = prepareAction(registry, "Sample_CloseTab", {{"note", "n"}});
    ASSERT_TRUE(action);
    // The registry only hands out AppIntent, so the cast to the sample type reaches its typed
    // parameters.
    auto& sampleAction = static_cast<sample::SampleAction&>(**action);
    EXPECT_EQ(sampleAction.selection.value(), sample::Selection::front);
    EXPECT_EQ(sampleAction.target.value().id(), ".focussed");
    EXPECT_EQ(sampleAction.count.value(), 1);
    EXPECT_FALSE(sampleAction.tab.value());

    auto result = runAction(registry, "Sample_CloseTab", {{"note", "n"}, {"target", "com.google.chrome"}});
    ASSERT_TRUE(result);
    EXPECT_EQ((*result->value())["name"], "Google Chrome");
}

// Each case must fail, report the expected "error" tag, and name the expected detail somewhere in
// its JSON.
TEST(RunningActions, EachFailureComesBackAsItsOwnKind) {
    auto registry = sampleRegistry();
    struct Case {
        const char* label;
        json parameters;
        std::string expected;  // the failure's JSON "error" member
        std::string detail;    // parameter, code or a part of the message
    };
    // The cases cover a missing required value, a value the action asks for while running, an
    // action error, a thrown exception, and usage errors for unknown names, bad raw values, wrong
    // JSON types, unsupported file types and non-object parameters.
    const std::vector<Case> cases{
        {"required text missing", json::object(), "needsValue", "note"},
        {"action asks for a value", {{"note", "n"}, {"selection", "specific"}}, "needsValue", "tab"},
        {"action error", {{"note", "fail"}}, "actionError", "noOpenWindows"},
        {"thrown exception", {{"note", "throw"}}, "actionError", "library failure"},
        {"unknown parameter", {{"note", "n"}, {"colour", "red"}}, "usage", "colour"},
        {"unknown raw value", {{"note", "n"}, {"selection", "Front"}}, "usage", "Front"},
        {"wrong kind", {{"note", 3}}, "usage", "note"},
        {"file of another type", {{"note", "n"}, {"dictionary", IntentFile{"a.txt", "public.plain-text", "x"}.toJSON()}},
         "usage", "public.plain-text"},
        {"parameters not an object", json::array({1}), "usage", "JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = runAction(registry, "Sample_CloseTab", c.parameters);
        ASSERT_FALSE(result);
        const json failure = toJSON(result.error());
        EXPECT_EQ(failure["error"], c.expected);
        // Searching the dumped JSON lets one check cover a parameter name, an error code or part
        // of a message.
        EXPECT_NE(failure.dump().find(c.detail), std::string::npos) << failure.dump();
    }
    // An unknown action name is a usage error, not a missing value.
    auto unknown = runAction(registry, "Sample_Nothing", json::object());
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(std::holds_alternative<UsageError>(unknown.error()));
}

// The dialog in a needsValue failure is the parameter's request dialog resolved to text.
TEST(RunningActions, NeedsValueErrorsCarryTheParametersRequestDialog) {
    auto registry = sampleRegistry();
    auto missingNote = runAction(registry, "Sample_CloseTab", json::object());
    ASSERT_FALSE(missingNote);
    EXPECT_EQ(toJSON(missingNote.error()),
              json({{"error", "needsValue"}, {"parameter", "note"}, {"dialog", "What is the note?"}}));

    auto missingTab = runAction(registry, "Sample_CloseTab", {{"note", "n"}, {"selection", "specific"}});
    ASSERT_FALSE(missingTab);
    EXPECT_EQ(toJSON(missingTab.error())["dialog"], "Please provide the target tab");

    sample::SampleAction action;
    // Without a request dialog the error carries none, and a dialog passed in takes effect.
    EXPECT_EQ(action.count.needsValueError().dialog, std::nullopt);
    EXPECT_EQ(action.count.needsValueError(LocalizedText{"k", "How many?"}).dialog->resolved(), "How many?");
}

// An entity result is returned exactly as it was encoded on input.
TEST(RunningActions, EntitiesComeBackAsTheObjectsTheyWereHandedOutAs) {
    auto registry = sampleRegistry();
    auto result = runAction(registry, "Sample_CloseTab", {{"note", "n"}, {"selection", "specific"}, {"tab", chromeTab()}});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result->value(), chromeTab());
    EXPECT_EQ(result->toJSON(), json({{"value", chromeTab()}}));
    // A result without a value writes an empty object.
    EXPECT_EQ(IntentResult::result().toJSON(), json::object());
}

// Writing a failure, reading it back and writing it again must give identical JSON, with and
// without a dialog.
TEST(ActionFailures, SurviveTheTripThroughJSON) {
    const std::vector<ActionFailure> failures{
        NeedsValueError{"tab", LocalizedText{"k", "Please provide the target tab"}},
        NeedsValueError{"tab", std::nullopt},
        ActionError{"AppleScriptRuntimeError", "tabNotFound", "The requested tab could not be found"},
        UsageError{"no action is named \"X\""},
    };
    for (const auto& failure : failures) {
        auto back = actionFailureFromJSON(toJSON(failure));
        ASSERT_TRUE(back);
        EXPECT_EQ(toJSON(*back), toJSON(failure));
    }
    // A result-shaped object and a needsValue object missing its parameter are both rejected.
    EXPECT_FALSE(actionFailureFromJSON({{"value", 1}}));
    EXPECT_FALSE(actionFailureFromJSON({{"error", "needsValue"}}));
}
