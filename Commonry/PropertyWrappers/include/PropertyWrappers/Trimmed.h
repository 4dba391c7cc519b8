#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace navorel {

// A text always stored without white space or line breaks at either end.
// Equal when the stored texts are equal.
class Trimmed {
public:
    Trimmed(std::string_view wrappedValue = {});
    Trimmed(const char* wrappedValue) : Trimmed(std::string_view(wrappedValue)) {}
    Trimmed(const std::string& wrappedValue) : Trimmed(std::string_view(wrappedValue)) {}

    const std::string& wrappedValue() const { return value_; }
    operator const std::string&() const { return value_; }

    // Plain assignment (`id = "Com.Example"`) goes through the constructors.
    void setWrappedValue(std::string_view newValue);

    friend bool operator==(const Trimmed&, const Trimmed&) = default;

private:
    std::string value_;
};

} // namespace navorel

template <>
struct std::hash<navorel::Trimmed> {
    std::size_t operator()(const navorel::Trimmed& text) const noexcept {
        return std::hash<std::string>()(text.wrappedValue());
    }
};
