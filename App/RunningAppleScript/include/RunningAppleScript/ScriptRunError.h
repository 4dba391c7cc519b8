#pragma once

#include "EncodingExtensions/ParseJSON.h"
#include "RunningAppleScript/AppleScriptRuntimeError.h"
#include "RunningAppleScript/JavascriptError.h"
#include "RunningAppleScript/ScriptacularError.h"
#include "RunningAppleScript/StringError.h"

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

namespace navorel {

// A failure of the script host that no rule of the runner turns into one of
// its own errors; passed on as the host described it ("… (-2753)").
struct ScriptHostError {
    std::string description;

    bool operator==(const ScriptHostError&) const = default;
};

std::string_view errorTypeName(const ScriptHostError& error);
std::string_view errorCaseName(const ScriptHostError& error);
// The number in the description's closing parentheses; 0 without one.
std::int64_t errorCode(const ScriptHostError& error);
std::string errorDescription(const ScriptHostError& error);
std::string localizedStringResource(const ScriptHostError& error);

// Any failure a script run, or an action built on one, hands to its caller:
// the runner's own failures, the codes scripts report, JavaScript failures,
// undecodable payloads and the host's own errors. It keeps the original
// error, so callers can test for a case:
//
//     if (result.error() == AppleScriptRuntimeError::tabNotFound) ...
//     if (auto* code = result.error().as<AppleScriptRuntimeError>()) ...
//
// and offers the four description functions every error of the system has,
// so it can go to error tracking and to the workflow tool as it is.
class ScriptRunError {
public:
    using Value = std::variant<ScriptacularError, AppleScriptRuntimeError, JavascriptError, StringError,
                               app::StringError, ScriptHostError>;

    ScriptRunError(ScriptacularError error) : value_(error) {}
    ScriptRunError(AppleScriptRuntimeError error) : value_(error) {}
    ScriptRunError(JavascriptError error) : value_(std::move(error)) {}
    ScriptRunError(StringError error) : value_(error) {}
    ScriptRunError(app::StringError error) : value_(error) {}
    ScriptRunError(ScriptHostError error) : value_(std::move(error)) {}

    const Value& value() const { return value_; }

    // The wrapped error when it is of type E, else null.
    template <class E>
    const E* as() const {
        return std::get_if<E>(&value_);
    }

    bool operator==(const ScriptRunError&) const = default;

private:
    Value value_;
};

std::string_view errorTypeName(const ScriptRunError& error);
std::string_view errorCaseName(const ScriptRunError& error);
std::int64_t errorCode(const ScriptRunError& error);
std::string errorDescription(const ScriptRunError& error);
std::string localizedStringResource(const ScriptRunError& error);

// "Type.case", for test failure messages and debugging.
std::ostream& operator<<(std::ostream& stream, const ScriptRunError& error);

// What a run operation answers: the decoded value, or the failure.
template <class T>
using ScriptRunResult = std::expected<T, ScriptRunError>;

} // namespace navorel
