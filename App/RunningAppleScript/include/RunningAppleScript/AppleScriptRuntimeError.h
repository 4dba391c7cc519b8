#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// The failures a composed script reports through `failure(code)`; the raw
// value is the code written into the script text.
enum class AppleScriptRuntimeError : int {
    frontAppIsNotABrowser = 0,
    missingReturnValue = 1,
    noOpenWindows = 2,
    pageElementNotFound = 3,
    pageLoadDuringExecution = 4,
    tabNotFound = 5,
    unknownError = 6,
    windowNotFound = 7,
    // The page's JavaScript gave no result within the run's wait.
    javascriptTimedOut = 8,
};

inline constexpr std::array allAppleScriptRuntimeErrors{
    AppleScriptRuntimeError::frontAppIsNotABrowser, AppleScriptRuntimeError::missingReturnValue,
    AppleScriptRuntimeError::noOpenWindows,          AppleScriptRuntimeError::pageElementNotFound,
    AppleScriptRuntimeError::pageLoadDuringExecution, AppleScriptRuntimeError::tabNotFound,
    AppleScriptRuntimeError::unknownError,           AppleScriptRuntimeError::windowNotFound,
    AppleScriptRuntimeError::javascriptTimedOut,
};

// The case for a script's failure code; none outside 0...8.
std::optional<AppleScriptRuntimeError> appleScriptRuntimeErrorFromRawValue(std::int64_t rawValue);

constexpr int rawValue(AppleScriptRuntimeError error) { return static_cast<int>(error); }

std::string_view errorTypeName(AppleScriptRuntimeError error);
std::string_view errorCaseName(AppleScriptRuntimeError error);
std::int64_t errorCode(AppleScriptRuntimeError error);
// The localised message.
std::string errorDescription(AppleScriptRuntimeError error);
// What the workflow tool shows for the error: the message and nothing else.
std::string localizedStringResource(AppleScriptRuntimeError error);

} // namespace navorel
