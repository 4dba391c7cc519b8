#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <typeinfo>

namespace navorel {

// An error as the diagnostics log records it: its type and its message.
struct DiagnosticError {
    std::string type;
    std::string description;

    friend bool operator==(const DiagnosticError&, const DiagnosticError&) = default;
};

// Errors of the system's own kinds reach the log through their localised
// message: the error-enumeration functions `errorTypeName(error)` and
// `errorDescription(error)` beside the type (found by argument-dependent
// lookup), a free `localizedDescription(error)`, or a member
// `error.localizedDescription()`.
template <class E>
concept LoggableError = requires(const E& error) {
    { errorTypeName(error) } -> std::convertible_to<std::string_view>;
    { errorDescription(error) } -> std::convertible_to<std::string>;
} || requires(const E& error) {
    { localizedDescription(error) } -> std::convertible_to<std::string>;
} || requires(const E& error) {
    { error.localizedDescription() } -> std::convertible_to<std::string>;
};

namespace detail {
// The type's name as written in the source, without the project namespace.
std::string diagnosticTypeName(const std::type_info& type);
} // namespace detail

template <LoggableError E>
DiagnosticError diagnosticError(const E& error) {
    std::string description;
    if constexpr (requires {
                      { errorTypeName(error) } -> std::convertible_to<std::string_view>;
                      { errorDescription(error) } -> std::convertible_to<std::string>;
                  }) {
        return {std::string(errorTypeName(error)), std::string(errorDescription(error))};
    } else if constexpr (requires { { localizedDescription(error) } -> std::convertible_to<std::string>; }) {
        description = localizedDescription(error);
    } else {
        description = error.localizedDescription();
    }
    return {detail::diagnosticTypeName(typeid(E)), std::move(description)};
}

} // namespace navorel
