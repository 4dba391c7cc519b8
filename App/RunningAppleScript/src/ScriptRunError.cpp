/*
 * Maps each run error to a type name, case name, numeric code and description, the parts that logs
 * and user-facing text are built from. A ScriptRunError holds one of several error kinds in a
 * variant, and each public function visits it and dispatches to a helper in the anonymous
 * namespace. StringError gets fixed names and its enum value as its code. Every other kind goes
 * through the error* overloads declared for its type, such as the ScriptHostError ones here.
 */
#include "RunningAppleScript/ScriptRunError.h"

#include "ErrorHandling/ErrorValue.h"

#include <charconv>
#include <ostream>

namespace navorel {

namespace {
// The shared basics' JSON failure has no message of its own; the user sees
// the generic one, which names its type.
constexpr std::string_view sharedStringErrorTypeName = "String.StringError";

// For a StringError these plain overloads win over the templates below, because a tie between a
// template and a non-template goes to the non-template.
std::string_view typeNameOf(StringError) { return sharedStringErrorTypeName; }
std::string_view caseNameOf(StringError) { return "unableToDecodeJSON"; }
std::int64_t codeOf(StringError error) { return static_cast<std::int64_t>(error); }
std::string descriptionOf(StringError error) { return genericErrorDescription(typeNameOf(error), codeOf(error)); }

template <class E>
std::string_view typeNameOf(const E& error) { return errorTypeName(error); }
template <class E>
std::string_view caseNameOf(const E& error) { return errorCaseName(error); }
template <class E>
std::int64_t codeOf(const E& error) { return errorCode(error); }
template <class E>
std::string descriptionOf(const E& error) { return errorDescription(error); }
} // namespace

std::string_view errorTypeName(const ScriptHostError&) { return "ScriptHostError"; }

std::string_view errorCaseName(const ScriptHostError&) { return "scriptError"; }

// The code is the integer in the parentheses that close the text, e.g. "Can’t make x into type
// integer. (-1700)" gives -1700. A text that does not end in ')', has no '(', or holds anything
// but a whole integer between them gives 0.
std::int64_t errorCode(const ScriptHostError& error) {
    const std::string_view text = error.description;
    if (!text.ends_with(')')) return 0;
    const auto open = text.rfind('(');
    if (open == std::string_view::npos) return 0;
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    std::int64_t number = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (failure != std::errc() || end != digits.data() + digits.size()) return 0;
    return number;
}

std::string errorDescription(const ScriptHostError& error) { return error.description; }

std::string localizedStringResource(const ScriptHostError& error) { return errorDescription(error); }

std::string_view errorTypeName(const ScriptRunError& error) {
    return std::visit([](const auto& e) { return typeNameOf(e); }, error.value());
}

std::string_view errorCaseName(const ScriptRunError& error) {
    return std::visit([](const auto& e) { return caseNameOf(e); }, error.value());
}

std::int64_t errorCode(const ScriptRunError& error) {
    return std::visit([](const auto& e) { return codeOf(e); }, error.value());
}

std::string errorDescription(const ScriptRunError& error) {
    return std::visit([](const auto& e) { return descriptionOf(e); }, error.value());
}

std::string localizedStringResource(const ScriptRunError& error) { return errorDescription(error); }

// Writes only the type and the case, e.g. ScriptHostError.scriptError, and never the description.
std::ostream& operator<<(std::ostream& stream, const ScriptRunError& error) {
    return stream << errorTypeName(error) << '.' << errorCaseName(error);
}

} // namespace navorel
