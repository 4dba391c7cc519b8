/*
 * Declares the script runner's own failure cases, a constant array that holds each of them, and
 * the five description functions that ScriptRunError also offers, so that a ScriptacularError can
 * be wrapped in a ScriptRunError and described like any other error of the runner.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace navorel {

// The script runner's own failures around files, the script host and the reply.
enum class ScriptacularError {
    browserNotFound,
    emptyScriptResult,
    javascriptFromAppleEventsDisabled,
    jsonEncodingFailed,
    malformedScript,
    malformedScriptResult,
    missingScript,
    noTempFile,
    unableToCreateTempFolder,
    unableToLocateApplicationScriptsFolder,
    unableToWrite,
};

// Each case of the enum, in declaration order; a case added to the enum but not here is skipped by
// any code that walks this array.
inline constexpr std::array allScriptacularErrors{
    ScriptacularError::browserNotFound,
    ScriptacularError::emptyScriptResult,
    ScriptacularError::javascriptFromAppleEventsDisabled,
    ScriptacularError::jsonEncodingFailed,
    ScriptacularError::malformedScript,
    ScriptacularError::malformedScriptResult,
    ScriptacularError::missingScript,
    ScriptacularError::noTempFile,
    ScriptacularError::unableToCreateTempFolder,
    ScriptacularError::unableToLocateApplicationScriptsFolder,
    ScriptacularError::unableToWrite,
};

// Where the message on JavaScript from Apple Events sends the user.
inline constexpr std::string_view javascriptFromAppleEventsHelpAddress =
    "https://forum.fernquill.com/t/how-to-enable-allow-javascript-from-apple-events-in-your-browsers/87";

std::string_view errorTypeName(ScriptacularError error);
std::string_view errorCaseName(ScriptacularError error);
std::int64_t errorCode(ScriptacularError error);
std::string errorDescription(ScriptacularError error);
std::string localizedStringResource(ScriptacularError error);

} // namespace navorel
