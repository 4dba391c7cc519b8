/*
 * Checks the controller's state value, its time source and its calendar. State equality follows
 * both the update availability and the changelog status, including the release held by an
 * installable availability. The calendar tests use fixed offsets to show that a day begins at
 * midnight in the calendar's own zone, so the same two instants can share a day in one zone but
 * not in another.
 */
#include "Vestibar/VestibarState.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace std::chrono_literals;

TEST(VestibarState, InitialAndEqualityFollowEachMember) {
    EXPECT_EQ(VestibarState::initial(), (VestibarState{UpdateAvailability::unknown(), ChangelogStatus::unavailable()}));
    const ChangelogSummary summary{"2.4", "What's New", "abc"};
    EXPECT_NE((VestibarState{UpdateAvailability::unknown(), ChangelogStatus::unread(summary)}),
              (VestibarState{UpdateAvailability::unknown(), ChangelogStatus::presented(summary)}));
    // Releases that differ only in ID are enough to make the two states unequal.
    UpdateRelease a{.id = {"a"}, .version = "2"};
    UpdateRelease b{.id = {"b"}, .version = "2"};
    EXPECT_NE((VestibarState{UpdateAvailability::installable(a), ChangelogStatus::current()}),
              (VestibarState{UpdateAvailability::installable(b), ChangelogStatus::current()}));
}

TEST(VestibarTimeSource, LiveAsksTheSystemClockAtEveryCall) {
    const auto& live = VestibarTimeSource::live();
    const auto before = std::chrono::system_clock::now();
    const auto now = live.now();
    // The live reading must fall between two system clock readings taken just before and just
    // after it.
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::chrono::system_clock::now());
    EXPECT_EQ(live.calendar, VestibarCalendar::autoupdatingCurrent());
}

TEST(VestibarCalendar, DaysBeginAtMidnightOfTheCalendarsZone) {
    // Noon UTC, 20000 whole days after the default date.
    const VestibarDate noonUTC = VestibarDate{} + 24h * 20000 + 12h;
    const auto utc = VestibarCalendar::fixed(0s);
    const auto tokyo = VestibarCalendar::fixed(9h);
    EXPECT_EQ(utc.startOfDay(noonUTC), VestibarDate{} + 24h * 20000);
    EXPECT_EQ(tokyo.startOfDay(noonUTC), VestibarDate{} + 24h * 20000 - 9h); // 21:00 in Tokyo
    EXPECT_TRUE(utc.isInSameDay(noonUTC, noonUTC + 11h));
    // In the +9h zone noonUTC is 21:00 and eleven hours later is 08:00 on the next day, so the two
    // fall on different days.
    EXPECT_FALSE(tokyo.isInSameDay(noonUTC, noonUTC + 11h));
    const auto local = VestibarCalendar::autoupdatingCurrent();
    // The local zone is not known, so only bounds hold: the start of the day lies within the 24
    // hours up to the given instant.
    EXPECT_LE(local.startOfDay(noonUTC), noonUTC);
    EXPECT_GT(local.startOfDay(noonUTC), noonUTC - 24h);
}
