/*
 * Converts between chrono time points and ICU's UDate, a double count of milliseconds since the
 * epoch, to parse and format dates with ICU. Everything uses the default locale and time zone.
 * Parsing and ISO formatting share one fixed day pattern, while the locale form uses ICU's medium
 * date style. When a formatter cannot be built, parsing gives none and formatting gives an empty
 * string.
 */
#include "DateExtensions/DateExtensions.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace navorel {

namespace {
constexpr char16_t dayPattern[] = u"yyyy-MM-dd";

UDate toUDate(Date date) {
    // Any precision finer than a millisecond is truncated away.
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

Date fromUDate(UDate milliseconds) {
    // Goes through a double-millisecond duration; duration_cast then truncates toward zero to the
    // clock's tick.
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double, std::milli>(milliseconds)));
}

std::string format(const icu::DateFormat& formatter, Date date) {
    icu::UnicodeString text;
    formatter.format(toUDate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}
} // namespace

std::optional<Date> dateFromISO8601String(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // The formatter uses the default time zone, so a parsed day maps to its midnight in that zone.
    icu::SimpleDateFormat formatter(icu::UnicodeString(dayPattern), icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) return std::nullopt;
    // Strict parsing rejects out-of-range fields, such as day 30 of February, instead of rolling
    // them over.
    formatter.setLenient(false);
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    const UDate parsed = formatter.parse(input, position);
    // The whole text must be the date, nothing before or after it.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return fromUDate(parsed);
}

std::string iso8601Date(Date date) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(dayPattern), icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) return {};
    return format(formatter, date);
}

std::string localeDate(Date date) {
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    if (!formatter) return {};
    return format(*formatter, date);
}

} // namespace navorel
