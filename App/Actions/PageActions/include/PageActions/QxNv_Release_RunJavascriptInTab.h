/*
 * Declares the Run JavaScript intent. It takes the user's code plus the shared target context, tab
 * choice and tab, and has no pause parameter. The code parameter has no default, so a missing
 * value brings up its request dialog. Its texts use keys under
 * "intent.RunJavascriptInTab.parameter.jsCode".
 */
#pragma once

#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Run JavaScript: runs the user's code, after a syntax check, as the body of
// an asynchronous function in a tab and answers what it returns as a list of
// texts (none when it returns nothing). An exception thrown while the code
// runs is answered as its text.
class QxNv_Release_RunJavascriptInTab final : public AppIntent {
public:
    // The type name under which the action is registered and run.
    static constexpr std::string_view typeName = "QxNv_Release_RunJavascriptInTab";

    // The same three tab-choosing parameters that every page action shares.
    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    // The code to run. Because it has no default, the framework shows the question in
    // requestValueDialog when it is missing. It uses the shared page-text keyboard settings.
    Parameter<std::string> jsCode{{
        .name = "jsCode",
        .title = {"intent.RunJavascriptInTab.parameter.jsCode.title", "JavaScript", "Title of the code to run in a tab"},
        .description = LocalizedText{
            "intent.RunJavascriptInTab.parameter.jsCode.description",
            "Pass in a block of JS which will be executed in the context of the target tab. If you want to return "
            "anything back to Shortcuts, use a `return` statement with a simple value (text, number, string, "
            "boolean). You can also return an array of simple values (e.g., `return [\"my\", 123, true]`), which "
            "will turn the action's result into a list of texts.\n\n"
            "To return more complex values, it's recommended to pass them as a JSON string, e.g., `return "
            "JSON.stringify({ a: \"my\", b: 123, c: true })`. The action's result will be a single string, which can "
            "then be decoded by any Shortcuts JSON-related action.\n\n"
            "If the JS code contains syntax errors, an error will be raised. If the syntax is sound but it causes a "
            "runtime error, the error message will be returned as string.",
            "Help text of the code to run in a tab; keep the code examples unchanged"},
        .requestValueDialog = LocalizedText{"intent.RunJavascriptInTab.parameter.jsCode.requestValueDialog",
                                            "Please enter the JavaScript code you want to run.",
                                            "Question when Run JavaScript has no code"},
        .inputOptions = pageTextInputOptions(),
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    // Only four parameters. Unlike Click Link and Scroll By/To, there is no pause.
    std::vector<ParameterBase*> parameters() override { return {&targetContext, &tabSelection, &targetTab, &jsCode}; }
    // Runs the action and answers its result or its error.
    std::expected<IntentResult, IntentError> perform() override;
};

} // namespace navorel
