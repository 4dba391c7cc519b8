#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace navorel {

// Any error of the system, reduced to what the error reporter and the
// diagnostics log need: which enumeration and case it is, the case's number
// and the message the user would see.
struct ErrorValue {
    std::string typeName;
    std::string caseName;
    std::int64_t code = 0;
    std::string description;

    bool operator==(const ErrorValue&) const = default;
};

// An error enumeration takes part by offering these four functions next to
// its type (found by argument-dependent lookup).
template <class E>
concept DescribedError = requires(const E& error) {
    { errorTypeName(error) } -> std::convertible_to<std::string_view>;
    { errorCaseName(error) } -> std::convertible_to<std::string_view>;
    { errorCode(error) } -> std::convertible_to<std::int64_t>;
    { errorDescription(error) } -> std::convertible_to<std::string>;
};

template <DescribedError E>
ErrorValue makeErrorValue(const E& error) {
    return ErrorValue{std::string(errorTypeName(error)), std::string(errorCaseName(error)),
                      static_cast<std::int64_t>(errorCode(error)), std::string(errorDescription(error))};
}

inline ErrorValue makeErrorValue(const ErrorValue& error) { return error; }

// What the user sees for an error that has no message of its own.
inline std::string genericErrorDescription(std::string_view typeName, std::int64_t code) {
    return "The operation couldn\u2019t be completed. (" + std::string(typeName) + " error " + std::to_string(code) + ".)";
}

} // namespace navorel
