#include "AppIntentsHelpers/NumericAppEnum.h"

#include <charconv>
#include <system_error>

namespace navorel {

namespace {

// from_chars neither skips white space nor depends on the locale, but it
// does not take a plus sign; strip one, as long as no other sign follows.
std::string_view withoutPlusSign(std::string_view text, bool& valid) {
    valid = true;
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        valid = text.empty() || text.front() != '-';
    }
    return text;
}

} // namespace

double doubleValue(std::string_view rawValue) {
    bool valid = false;
    const std::string_view text = withoutPlusSign(rawValue, valid);
    if (!valid || text.empty()) return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::int64_t intValue(std::string_view rawValue) {
    bool valid = false;
    const std::string_view text = withoutPlusSign(rawValue, valid);
    if (!valid || text.empty()) return 0;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

} // namespace navorel
