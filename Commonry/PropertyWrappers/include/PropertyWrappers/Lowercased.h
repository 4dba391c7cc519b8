#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace navorel {

// A text always stored in lower case (the full Unicode mapping, whatever the
// user's locale). Equal when the stored texts are equal.
class Lowercased {
public:
    Lowercased(std::string_view wrappedValue = {});
    Lowercased(const char* wrappedValue) : Lowercased(std::string_view(wrappedValue)) {}
    Lowercased(const std::string& wrappedValue) : Lowercased(std::string_view(wrappedValue)) {}

    const std::string& wrappedValue() const { return value_; }
    operator const std::string&() const { return value_; }

    // Plain assignment (`id = "Com.Example"`) goes through the constructors.
    void setWrappedValue(std::string_view newValue);

    friend bool operator==(const Lowercased&, const Lowercased&) = default;

private:
    std::string value_;
};

} // namespace navorel

template <>
struct std::hash<navorel::Lowercased> {
    std::size_t operator()(const navorel::Lowercased& text) const noexcept {
        return std::hash<std::string>()(text.wrappedValue());
    }
};
