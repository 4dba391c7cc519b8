/*
 * Exercises the widgets built on the update models: UpdateStatusBanner, UpdateCenterView and
 * MenuBarUpdateSection, each changed through setAvailability as the host would. Helpers find
 * children by object name, so tests read what a widget shows without reaching into its internals.
 * The fixture counts calls to the host's show-update action and to the centre's check callback.
 */
#include "VestibarUI/MenuBarUpdateSection.h"
#include "VestibarUI/UpdateCenterView.h"
#include "VestibarUI/UpdateStatusBanner.h"

#include "CustomViews/Symbol.h"
#include "QtTestSupport/QtTestApplication.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace navorel;
using namespace std::chrono_literals;

namespace {

class UpdateViewsTest : public ::testing::Test {
protected:
    // Widgets need an application object, created once for the whole suite before any test runs.
    static void SetUpTestSuite() { ensureQtApplication(); }
    int shown = 0;
    int checks = 0;
    VestibarUIConfiguration configuration{{[this] { ++shown; }}};
};

UpdateRelease release24() {
    return UpdateRelease{.id = {"r"}, .version = "240", .displayVersion = "2.4", .isCompatible = true};
}

std::string text(const QWidget& root, const char* name) {
    const auto* label = root.findChild<QLabel*>(name);
    return label ? label->text().toStdString() : "<none>";
}

// An empty name means there is no symbol child, which the checking and installable states expect.
std::string symbolOf(const QWidget& root) {
    const auto* symbol = root.findChild<Symbol*>("symbol");
    return symbol ? symbol->systemName() : "";
}

struct Shown {
    std::string message;
    std::string symbol;
    bool spinner;
    bool installButton;
};

// Spinner and install button are checked by presence, not visibility. Because one banner is reused
// across states, setAvailability must remove them when they no longer apply.
Shown shownBy(const UpdateStatusBanner& banner) {
    return {text(banner, "message"), symbolOf(banner), banner.findChild<QProgressBar*>("spinner") != nullptr,
            banner.findChild<QPushButton*>("installButton") != nullptr};
}

} // namespace

TEST_F(UpdateViewsTest, TheBannerShowsEachAvailability) {
    struct Case {
        UpdateAvailability availability;
        std::string message;
        std::string symbol;
        bool spinner;
        bool installButton;
    };
    const std::vector<Case> cases{
        {UpdateAvailability::checking(UpdateCheckOrigin::scheduled), "Checking for Updates", "", true, false},
        {UpdateAvailability::checking(UpdateCheckOrigin::userInitiated), "Checking for Updates", "", true, false},
        {UpdateAvailability::installable(release24()), "Version 2.4 is available.", "", false, true},
        {UpdateAvailability::failed(UpdateCheckFailure::unavailable), "Updates could not be checked. Try again later.",
         "exclamationmark.triangle", false, false},
        {UpdateAvailability::failed(UpdateCheckFailure::invalidFeed),
         "The update feed is missing required release information.", "exclamationmark.triangle", false, false},
        {UpdateAvailability::disabled(), "Updates are disabled.", "arrow.down.circle", false, false},
        {UpdateAvailability::unknown(), "Update status is not available yet.", "questionmark.circle", false, false},
    };
    // One banner that the host keeps updating, as the library's state changes.
    UpdateStatusBanner banner(UpdateAvailability::unknown(), configuration);
    banner.show();
    for (const auto& c : cases) {
        banner.setAvailability(c.availability);
        const Shown shown = shownBy(banner);
        EXPECT_EQ(shown.message, c.message);
        EXPECT_EQ(shown.symbol, c.symbol) << c.message;
        EXPECT_EQ(shown.spinner, c.spinner) << c.message;
        EXPECT_EQ(shown.installButton, c.installButton) << c.message;
        // The banner itself never carries a title; the centre's title label supplies one.
        EXPECT_TRUE(banner.title().isEmpty());
    }
}

TEST_F(UpdateViewsTest, UpToDateShowsTheTimeInTheBannersZoneAndLocale) {
    const VestibarDate lastChecked = VestibarDate{} + 1772636829s; // 15:07:09 UTC, years ago
    UpdateStatusBanner banner(UpdateAvailability::upToDate(lastChecked), configuration);
    banner.setLocale(QLocale(QLocale::German, QLocale::Germany));
    banner.setTimeZone(QTimeZone::utc());
    // Locale and zone set on the banner reformat the same stored time: 15:07 in German 24-hour
    // form in UTC, then 00:07 in Tokyo, nine hours ahead.
    EXPECT_EQ(text(banner, "message"), "Up to date as of 15:07.");
    EXPECT_EQ(symbolOf(banner), "checkmark.circle");
    banner.setTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(text(banner, "message"), "Up to date as of 00:07.");
}

TEST_F(UpdateViewsTest, InstallUpdateCallsShowUpdateOncePerPress) {
    UpdateStatusBanner banner(UpdateAvailability::installable(release24()), configuration);
    banner.show();
    auto* button = banner.findChild<QPushButton*>("installButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Install Update");
    button->click();
    EXPECT_EQ(shown, 1);
    button->click();
    EXPECT_EQ(shown, 2);
}

TEST_F(UpdateViewsTest, TheCentreOffersOneButtonPerAvailability) {
    UpdateCenterView centre(UpdateAvailability::checking(UpdateCheckOrigin::userInitiated), configuration,
                            [this] { ++checks; });
    centre.show();
    EXPECT_EQ(centre.titleLabel()->text(), "Software Updates");
    // While checking, the centre offers no button, and its banner shows the spinner.
    EXPECT_EQ(centre.actionButton(), nullptr);
    EXPECT_NE(centre.banner()->findChild<QProgressBar*>("spinner"), nullptr);

    for (const auto& availability : {UpdateAvailability::upToDate(VestibarDate{}), UpdateAvailability::disabled(),
                                     UpdateAvailability::unknown(),
                                     UpdateAvailability::failed(UpdateCheckFailure::unavailable)}) {
        centre.setAvailability(availability);
        ASSERT_NE(centre.actionButton(), nullptr);
        EXPECT_EQ(centre.actionButton()->text(), "Check for Updates");
        centre.actionButton()->click();
    }
    // Each of the four availabilities offers Check for Updates and is clicked once, giving four
    // checks. The banner now shows the last state, the unavailable failure.
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(text(*centre.banner(), "message"), "Updates could not be checked. Try again later.");

    centre.setAvailability(UpdateAvailability::installable(release24()));
    ASSERT_NE(centre.actionButton(), nullptr);
    EXPECT_EQ(centre.actionButton()->text(), "Show Update");
    centre.actionButton()->click();
    centre.banner()->findChild<QPushButton*>("installButton")->click();
    // Show Update and the banner's Install Update both call the host, making two shows, while
    // checks stay at four.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(checks, 4);
    // Exactly one button of the centre's own below the banner's.
    EXPECT_EQ(centre.findChildren<QPushButton*>("actionButton").size(), 1);
}

TEST_F(UpdateViewsTest, TheMenuSectionHoldsOneItemOrNothingAtItsPlace) {
    QMenu menu;
    auto* about = menu.addAction("About");
    auto* quit = menu.addAction("Quit");
    // The section places its item just before quit, and the unknown state inserts none.
    MenuBarUpdateSection section(&menu, UpdateAvailability::unknown(), configuration, quit);
    EXPECT_EQ(section.action(), nullptr);
    EXPECT_EQ(menu.actions().size(), 2);

    struct Case {
        UpdateAvailability availability;
        std::optional<std::string> title;
        bool enabled;
    };
    const std::vector<Case> cases{
        {UpdateAvailability::checking(UpdateCheckOrigin::scheduled), "Checking for Updates", false},
        {UpdateAvailability::failed(UpdateCheckFailure::invalidFeed), "Update Check Failed", false},
        {UpdateAvailability::failed(UpdateCheckFailure::unavailable), "Update Check Failed", false},
        {UpdateAvailability::upToDate(VestibarDate{}), std::nullopt, false},
        {UpdateAvailability::disabled(), std::nullopt, false},
        {UpdateAvailability::installable(release24()), "Install Version 2.4", true},
    };
    for (const auto& c : cases) {
        section.setAvailability(c.availability);
        if (!c.title) {
            EXPECT_EQ(section.action(), nullptr);
            // States without an item remove it, leaving the menu exactly as it was.
            EXPECT_EQ(menu.actions(), (QList<QAction*>{about, quit}));
            continue;
        }
        ASSERT_NE(section.action(), nullptr) << *c.title;
        EXPECT_EQ(section.action()->text().toStdString(), *c.title);
        EXPECT_EQ(section.action()->isEnabled(), c.enabled) << *c.title;
        // Enabled items have no icon, while disabled ones show a status symbol.
        EXPECT_EQ(section.action()->icon().isNull(), c.enabled) << *c.title;
        // The item always sits between about and quit, even after being removed and put back.
        EXPECT_EQ(menu.actions(), (QList<QAction*>{about, section.action(), quit}));
    }
    // The loop ends on installable, so the enabled item triggers the host's show-update action.
    section.action()->trigger();
    EXPECT_EQ(shown, 1);
}
