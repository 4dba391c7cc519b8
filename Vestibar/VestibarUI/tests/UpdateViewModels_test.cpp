/*
 * Checks the pure functions that turn an UpdateAvailability into view content.
 * updateStatusBannerModel feeds the banner, and updateCenterModel builds the update centre around
 * the same banner plus its own button. menuBarUpdateItem builds an optional menu item, and
 * lastCheckedTime gives a time of day. A table walks every kind of availability through all three
 * models. The other tests check that buttons call back once per press, that times follow the given
 * locale and zone, and that version strings pass through unaltered.
 */
#include "VestibarUI/UpdateViewModels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace navorel;
using namespace std::chrono_literals;

namespace {

// A compatible release whose shown version is the only field varied; the internal version 240
// never appears in any text.
UpdateRelease release(std::string displayVersion) {
    return UpdateRelease{.id = {"r"}, .version = "240", .displayVersion = std::move(displayVersion), .isCompatible = true};
}

// 2026-03-04 15:07:09 UTC
const VestibarDate lastChecked = VestibarDate{} + 1772636829s;

// US English in UTC, so lastChecked reads as 3:07 PM.
const VestibarUIEnvironment utcEnglish{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc()};

} // namespace

TEST(UpdateViewModelsTest, EachAvailabilityHasItsBannerCentreAndMenuContent) {
    using Layout = UpdateStatusBannerModel::Layout;
    struct Case {
        std::string name;
        UpdateAvailability availability;
        Layout layout;
        std::string message;
        std::string symbol;
        std::optional<std::string> bannerButton;
        std::optional<std::string> centreButton;
        std::optional<std::string> menuTitle;
        std::optional<std::string> menuSymbol;
        bool menuEnabled;
    };
    const std::vector<Case> cases{
        {"checking scheduled", UpdateAvailability::checking(UpdateCheckOrigin::scheduled), Layout::progress,
         "Checking for Updates", "", std::nullopt, std::nullopt, "Checking for Updates", "arrow.triangle.2.circlepath", false},
        {"checking by user", UpdateAvailability::checking(UpdateCheckOrigin::userInitiated), Layout::progress,
         "Checking for Updates", "", std::nullopt, std::nullopt, "Checking for Updates", "arrow.triangle.2.circlepath", false},
        {"up to date", UpdateAvailability::upToDate(lastChecked), Layout::label, "Up to date as of 3:07\u202fPM.",
         "checkmark.circle", std::nullopt, "Check for Updates", std::nullopt, std::nullopt, false},
        {"installable", UpdateAvailability::installable(release("2.4")), Layout::installable, "Version 2.4 is available.", "",
         "Install Update", "Show Update", "Install Version 2.4", std::nullopt, true},
        {"unavailable", UpdateAvailability::failed(UpdateCheckFailure::unavailable), Layout::label,
         "Updates could not be checked. Try again later.", "exclamationmark.triangle", std::nullopt, "Check for Updates",
         "Update Check Failed", "exclamationmark.triangle", false},
        {"invalid feed", UpdateAvailability::failed(UpdateCheckFailure::invalidFeed), Layout::label,
         "The update feed is missing required release information.", "exclamationmark.triangle", std::nullopt,
         "Check for Updates", "Update Check Failed", "exclamationmark.triangle", false},
        {"disabled", UpdateAvailability::disabled(), Layout::label, "Updates are disabled.", "arrow.down.circle",
         std::nullopt, "Check for Updates", std::nullopt, std::nullopt, false},
        {"unknown", UpdateAvailability::unknown(), Layout::label, "Update status is not available yet.",
         "questionmark.circle", std::nullopt, "Check for Updates", std::nullopt, std::nullopt, false},
    };
    // The configuration's single callable is the host's show-update action; here it does nothing.
    const VestibarUIConfiguration configuration{{[] {}}};
    for (const auto& c : cases) {
        const auto banner = updateStatusBannerModel(c.availability, configuration, utcEnglish);
        EXPECT_EQ(banner.layout, c.layout) << c.name;
        // Qt writes the short time with a narrow or a plain space, by version.
        std::string message = banner.message;
        // Only the first match is replaced, swapping one plain space byte for the three-byte UTF-8
        // narrow space.
        if (auto at = message.find(" PM"); at != std::string::npos) message.replace(at, 1, "\u202f");
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(banner.symbolName, c.symbol) << c.name;
        // Comparing optional titles checks presence and text together; nullopt means the model has
        // no button.
        EXPECT_EQ(banner.button ? std::optional(banner.button->title) : std::nullopt, c.bannerButton) << c.name;

        const auto centre = updateCenterModel(c.availability, configuration, [] {}, utcEnglish);
        EXPECT_EQ(centre.title, "Software Updates") << c.name;
        EXPECT_EQ(centre.banner.message, banner.message) << c.name;
        EXPECT_EQ(centre.button ? std::optional(centre.button->title) : std::nullopt, c.centreButton) << c.name;

        const auto item = menuBarUpdateItem(c.availability, configuration);
        EXPECT_EQ(item ? std::optional(item->title) : std::nullopt, c.menuTitle) << c.name;
        if (item) {
            EXPECT_EQ(item->symbolName, c.menuSymbol) << c.name;
            EXPECT_EQ(item->isEnabled, c.menuEnabled) << c.name;
            // An item carries an action exactly when it is enabled.
            EXPECT_EQ(static_cast<bool>(item->action), c.menuEnabled) << c.name;
        }
    }
}

TEST(UpdateViewModelsTest, ButtonsCallTheHostOncePerPress) {
    int shown = 0;
    int checks = 0;
    const VestibarUIConfiguration configuration{{[&] { ++shown; }}};
    const auto installable = UpdateAvailability::installable(release("2.4"));

    updateStatusBannerModel(installable, configuration, utcEnglish).button->action();
    const auto centre = updateCenterModel(installable, configuration, [&] { ++checks; }, utcEnglish);
    centre.button->action();
    centre.banner.button->action();
    menuBarUpdateItem(installable, configuration)->action();
    // The banner button, the centre button, the centre's banner button and the menu item each call
    // the host once: four shows and no checks.
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(checks, 0);

    // When up to date, the centre's button checks for updates through the given callback, not the
    // host.
    updateCenterModel(UpdateAvailability::upToDate(lastChecked), configuration, [&] { ++checks; }, utcEnglish)
        .button->action();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(shown, 4);

    // A host without an action gets buttons that do nothing.
    updateStatusBannerModel(installable, VestibarUIConfiguration{}, utcEnglish).button->action();
}

TEST(UpdateViewModelsTest, TheLastCheckIsATimeOfDayInTheViewsZoneAndLocale) {
    struct Case {
        QLocale locale;
        QTimeZone zone;
        std::string time;
    };
    // 15:07 UTC is 00:07 the next day in Tokyo, nine hours ahead, and 10:07 AM in New York, five
    // hours behind at that instant.
    const std::vector<Case> cases{
        {QLocale(QLocale::German, QLocale::Germany), QTimeZone::utc(), "15:07"},
        {QLocale(QLocale::German, QLocale::Germany), QTimeZone("Asia/Tokyo"), "00:07"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/New_York"), "10:07 AM"},
    };
    for (const auto& c : cases) {
        std::string time = lastCheckedTime(lastChecked, {c.locale, c.zone});
        // U+202F is three bytes in UTF-8, so replacing three bytes turns it back into one plain
        // space.
        if (auto at = time.find("\u202f"); at != std::string::npos) time.replace(at, 3, " ");
        EXPECT_EQ(time, c.time) << c.locale.name().toStdString() << " " << c.zone.id().toStdString();
    }
}

TEST(UpdateViewModelsTest, DisplayVersionsGoInVerbatim) {
    // Markup, format specifiers and non-Latin text must appear unchanged, neither escaped nor
    // substituted.
    for (const std::string version : {"2.4", "3.0 beta (2) <b>%@</b>", "版本 7"}) {
        const auto availability = UpdateAvailability::installable(release(version));
        EXPECT_EQ(updateStatusBannerModel(availability, {}, utcEnglish).message, "Version " + version + " is available.");
        EXPECT_EQ(menuBarUpdateItem(availability, {})->title, "Install Version " + version);
    }
}
