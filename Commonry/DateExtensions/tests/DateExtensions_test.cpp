/*
 * Tests the date helpers under a pinned ICU time zone and locale, which a guard object sets and
 * later restores.
 */
#include "DateExtensions/DateExtensions.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

using namespace navorel;

namespace {
// Pins the zone and locale the helpers read, for the test's duration.
class Surroundings {
public:
    // Saves the current default zone and locale before replacing them; the locale's set-up status
    // is not checked.
    Surroundings(const char* zone, const char* locale) : zone_(icu::TimeZone::createDefault()), locale_(icu::Locale::getDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
    }
    ~Surroundings() {
        // adoptDefault takes ownership, so release hands the saved zone back to ICU without a
        // double delete.
        icu::TimeZone::adoptDefault(zone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale_, status);
    }

private:
    std::unique_ptr<icu::TimeZone> zone_;
    icu::Locale locale_;
};

// Turns seconds since the epoch into a Date.
Date utc(int seconds) { return Date(std::chrono::seconds(seconds)); }
} // namespace

TEST(DateExtensions, ADayTextIsTheStartOfThatDayInTheCurrentZone) {
    Surroundings pinned("Europe/Berlin", "en_US");
    // 2024-03-31 00:00 in Berlin (UTC+1 before the change that night).
    EXPECT_EQ(dateFromISO8601String("2024-03-31"), utc(1711839600));
    EXPECT_EQ(iso8601Date(utc(1711839600)), "2024-03-31");
    // A trailing time, a zone designator, an impossible day, another field order and empty text
    // are each rejected.
    for (const char* text : {"2024-03-31T10:00:00Z", "2024-03-31Z", "2024-02-30", "31.03.2024", ""})
        EXPECT_EQ(dateFromISO8601String(text), std::nullopt) << text;
}

TEST(DateExtensions, LocaleDateUsesTheMediumStyle) {
    Surroundings pinned("UTC", "en_US");
    // In UTC the same instant falls one hour before Berlin's midnight, so it is still the previous
    // day.
    EXPECT_EQ(localeDate(utc(1711839600)), "Mar 30, 2024");
}
