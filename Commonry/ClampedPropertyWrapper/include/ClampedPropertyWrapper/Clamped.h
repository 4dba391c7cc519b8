#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace navorel {

// Range descriptions, spelled after the ranges they stand for:
//   ClosedRange{a, b}        a ... b
//   HalfOpenRange{a, b}      a ..< b
//   PartialRangeFrom{a}      a ...
//   PartialRangeUpTo{b}      ..< b
//   PartialRangeThrough{b}   ... b
//   AboveAndBelow{a, b}      strictly between a and b
template <class T>
struct ClosedRange {
    T lowerBound;
    T upperBound;
};
template <class T>
struct HalfOpenRange {
    T lowerBound;
    T upperBound;
};
template <class T>
struct PartialRangeFrom {
    T lowerBound;
};
template <class T>
struct PartialRangeUpTo {
    T upperBound;
};
template <class T>
struct PartialRangeThrough {
    T upperBound;
};
template <class T>
struct AboveAndBelow {
    T above;
    T andBelow;
};

namespace detail {

template <class T>
concept FixedWidthInteger = std::integral<T> && !std::same_as<T, bool>;

// A range that cannot hold its value is a mistake in the declaring code, not
// something to repair at run time.
inline void clampedPrecondition(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "Clamped: %s\n", what);
    std::abort();
}

} // namespace detail

// A value kept inside a closed range: every write is clamped into it. The
// initial value is stored as given; only writes clamp.
template <std::totally_ordered T>
class Clamped {
public:
    // Any ordered type. The initial value must lie in the range.
    Clamped(T wrappedValue, ClosedRange<T> range) : value_(std::move(wrappedValue)), range_(std::move(range)) {
        detail::clampedPrecondition(!(range_.upperBound < range_.lowerBound), "the range's bounds are reversed");
        detail::clampedPrecondition(!(value_ < range_.lowerBound) && !(range_.upperBound < value_),
                                    "the initial value lies outside the range");
    }

    // Any ordered type. Such a type has no "next value below", so the upper
    // bound itself stays allowed: a ..< b clamps into a ... b.
    Clamped(T wrappedValue, HalfOpenRange<T> range)
        : value_(std::move(wrappedValue)), range_{std::move(range.lowerBound), std::move(range.upperBound)} {
        detail::clampedPrecondition(range_.lowerBound < range_.upperBound, "the range is empty");
    }

    // Floating point: from the next value above a to the next value below b.
    Clamped(T wrappedValue, AboveAndBelow<T> bounds)
        requires std::floating_point<T>
        : value_(wrappedValue),
          range_{std::nextafter(bounds.above, std::numeric_limits<T>::infinity()),
                 std::nextafter(bounds.andBelow, -std::numeric_limits<T>::infinity())} {
        detail::clampedPrecondition(range_.lowerBound <= range_.upperBound, "nothing lies between the bounds");
    }

    // Integers: from a + 1 to b - 1.
    Clamped(T wrappedValue, AboveAndBelow<T> bounds)
        requires detail::FixedWidthInteger<T>
        : value_(wrappedValue), range_{bounds.above, bounds.andBelow} {
        detail::clampedPrecondition(bounds.above < std::numeric_limits<T>::max() &&
                                        bounds.andBelow > std::numeric_limits<T>::min() &&
                                        bounds.above + 1 <= bounds.andBelow - 1,
                                    "nothing lies between the bounds");
        range_ = {static_cast<T>(bounds.above + 1), static_cast<T>(bounds.andBelow - 1)};
    }

    Clamped(T wrappedValue, PartialRangeFrom<T> range)
        requires std::floating_point<T>
        : value_(wrappedValue), range_{range.lowerBound, std::numeric_limits<T>::infinity()} {
        detail::clampedPrecondition(!std::isnan(range.lowerBound), "the bound is not a number");
    }

    Clamped(T wrappedValue, PartialRangeUpTo<T> range)
        requires std::floating_point<T>
        : value_(wrappedValue),
          range_{-std::numeric_limits<T>::infinity(),
                 std::nextafter(range.upperBound, -std::numeric_limits<T>::infinity())} {
        detail::clampedPrecondition(!std::isnan(range.upperBound), "the bound is not a number");
    }

    Clamped(T wrappedValue, PartialRangeThrough<T> range)
        requires std::floating_point<T>
        : value_(wrappedValue), range_{-std::numeric_limits<T>::infinity(), range.upperBound} {
        detail::clampedPrecondition(!std::isnan(range.upperBound), "the bound is not a number");
    }

    Clamped(T wrappedValue, PartialRangeFrom<T> range)
        requires detail::FixedWidthInteger<T>
        : value_(wrappedValue), range_{range.lowerBound, std::numeric_limits<T>::max()} {}

    Clamped(T wrappedValue, PartialRangeUpTo<T> range)
        requires detail::FixedWidthInteger<T>
        : value_(wrappedValue), range_{std::numeric_limits<T>::min(), range.upperBound} {
        detail::clampedPrecondition(range.upperBound > std::numeric_limits<T>::min(), "the range is empty");
        range_.upperBound = static_cast<T>(range.upperBound - 1);
    }

    Clamped(T wrappedValue, PartialRangeThrough<T> range)
        requires detail::FixedWidthInteger<T>
        : value_(wrappedValue), range_{std::numeric_limits<T>::min(), range.upperBound} {}

    const T& wrappedValue() const { return value_; }
    operator const T&() const { return value_; }

    void setWrappedValue(T newValue) { value_ = clamp(std::move(newValue)); }
    Clamped& operator=(T newValue) {
        setWrappedValue(std::move(newValue));
        return *this;
    }

    // An in-place change, written back through the same clamp.
    template <class F>
    void modify(F&& change) {
        T changed = value_;
        std::forward<F>(change)(changed);
        setWrappedValue(std::move(changed));
    }

private:
    T clamp(T v) const { return std::min(std::max(std::move(v), range_.lowerBound), range_.upperBound); }

    T value_;
    ClosedRange<T> range_;
};

} // namespace navorel
