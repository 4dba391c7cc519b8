#pragma once

#include "Intents/AppIntent.h"
#include "RunningAppleScript/AppleScriptPlaygroundData.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>

namespace navorel {

// Run AppleScript: runs the user's lines inside the browser's tell block,
// with the family library's handlers at hand, and answers the JSON text of
// whatever the lines left in RETURN_VALUE (an empty list when nothing).
class QxNv_Release_RunAppleScript final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_RunAppleScript";
    using AppleScriptPlaygroundData = navorel::AppleScriptPlaygroundData;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::plain)};
    Parameter<std::string> script{{
        .name = "script",
        .title = {"intent.RunAppleScript.parameter.script.title", "AppleScript", "Title of the user's script"},
        .description = LocalizedText{
            "intent.RunAppleScript.parameter.script.description",
            "The script to execute. It will be run inside a `tell application \u2026` block.\n\n"
            "You can set the variable `RETURN_VALUE` to your return value, and as long as it can be JSON-encoded, "
            "it'll be returned as such. Examples:\n\n"
            "- `set RETURN_VALUE to {\"a\", \"list\", \"of\", \"strings\"}`\n"
            "- `set RETURN_VALUE to 123`\n\n"
            "If `RETURN_VALUE` isn't set, an empty list is returned.",
            "Help text of the user's script; keep the AppleScript in backticks and RETURN_VALUE unchanged"},
        .inputOptions = InputOptions{.keyboardType = KeyboardType::asciiCapable,
                                     .capitalizationType = CapitalizationType::none,
                                     .multiline = false,
                                     .autocorrect = false,
                                     .smartQuotes = false,
                                     .smartDashes = false},
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetContext, &script}; }
    std::expected<IntentResult, IntentError> perform() override;

    // The user's lines, untouched, between the start value of RETURN_VALUE and
    // the reply that carries its JSON text.
    std::string applescriptPayload() const;
};

} // namespace navorel
