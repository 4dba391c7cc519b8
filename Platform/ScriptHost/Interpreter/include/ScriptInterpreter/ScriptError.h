#pragma once

#include <exception>
#include <string>

namespace navorel {

// AppleScript's error numbers, as the original host reports them.
namespace ScriptErrorNumber {
inline constexpr int cantMakeInto = -1700;     // a coercion failed
inline constexpr int parameterMissing = -1701;
inline constexpr int notUnderstood = -1708;    // a command or handler the target does not have
inline constexpr int timedOut = -1712;         // the run's time limit passed
inline constexpr int cantGet = -1728;          // a missing object (or application)
inline constexpr int userError = -2700;        // `error "…"` without a number
inline constexpr int divideByZero = -2701;
inline constexpr int numericOverflow = -2702;
inline constexpr int stackOverflow = -2706;
inline constexpr int syntax = -2741;           // the text does not parse
inline constexpr int variableNotDefined = -2753;
inline constexpr int accessNotAllowed = -10003;
inline constexpr int foreign = -10000;         // an application or Foundation failure
} // namespace ScriptErrorNumber

// An AppleScript error. Inside the interpreter it travels as a C++ exception,
// because a script's `try` blocks catch it across any depth of evaluation; it
// never leaves the library as one (the host turns it into a completion).
struct ScriptError : std::exception {
    int number = ScriptErrorNumber::userError;
    std::string message;
    // The run's time limit: no `try` of the script catches it, so a script
    // cannot outlast the limit by catching its own timeout.
    bool uncatchable = false;

    ScriptError() = default;
    ScriptError(int number, std::string message) : number(number), message(std::move(message)) {}

    // The host's description: the message, then the number in parentheses.
    std::string description() const { return message + " (" + std::to_string(number) + ")"; }
    const char* what() const noexcept override { return message.c_str(); }
};

} // namespace navorel
