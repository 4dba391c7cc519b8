#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

namespace navorel {

// The number a raw value stands for: the whole text in the C locale's
// notation (optional sign, digits, point, fraction, exponent). Empty text,
// leading white space or NUL, leftovers and anything unparsable give 0.
double doubleValue(std::string_view rawValue);

// An optional sign and decimal digits, nothing else, within 64 bits; anything
// else gives 0.
std::int64_t intValue(std::string_view rawValue);

// Option enumerations whose raw values are numbers written as text opt in by
// declaring, beside the enumeration, its raw value (found by argument-
// dependent lookup) and one of the flags below:
//
//     enum class PauseOption { p0, p05, p1 };
//     std::string_view rawValue(PauseOption option);   // "0.0", "0.5", "1.0"
//     template <> inline constexpr bool isDoubleAppEnum<PauseOption> = true;
//
// after which doubleValue(PauseOption::p05) is 0.5.
template <class E>
inline constexpr bool isDoubleAppEnum = false;
template <class E>
inline constexpr bool isIntAppEnum = false;

template <class E>
concept TextRawRepresentable = requires(const E& option) {
    { rawValue(option) } -> std::convertible_to<std::string_view>;
};

template <class E>
concept DoubleAppEnum = TextRawRepresentable<E> && isDoubleAppEnum<E>;
template <class E>
concept IntAppEnum = TextRawRepresentable<E> && isIntAppEnum<E>;

template <DoubleAppEnum E>
double doubleValue(const E& option) {
    return doubleValue(std::string_view(rawValue(option)));
}

template <IntAppEnum E>
std::int64_t intValue(const E& option) {
    return intValue(std::string_view(rawValue(option)));
}

} // namespace navorel
