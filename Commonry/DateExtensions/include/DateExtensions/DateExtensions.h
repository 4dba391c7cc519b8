#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

using Date = std::chrono::system_clock::time_point;

// The start of the day a "yyyy-MM-dd" text names, in the current time zone
// and the user's calendar; none for anything else (times and zone
// designators included).
std::optional<Date> dateFromISO8601String(std::string_view text);
// The date as "yyyy-MM-dd" in the current time zone.
std::string iso8601Date(Date date);
// The date in the medium date style of the user's locale, without a time.
std::string localeDate(Date date);

} // namespace navorel
