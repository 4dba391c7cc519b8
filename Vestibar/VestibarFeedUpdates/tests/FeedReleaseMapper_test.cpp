/*
 * Checks how FeedReleaseMapper turns one feed item into an UpdateRelease. It covers which URL
 * joins the version in the release id, which source becomes the release notes, and which fields
 * are copied across unchanged. Each test starts from the same version-2.0 item and changes only
 * the fields under test. Table cases run under SCOPED_TRACE, so a failure names its case.
 */
#include "VestibarFeedUpdates/FeedReleaseMapper.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace std::chrono_literals;

namespace {

// Base item for every case: version 2.0 with a display string that differs from it, so a test can
// tell which of the two a release field came from. No URLs, notes or flags are set.
FeedItem version2() {
    FeedItem item;
    item.versionString = "2.0";
    item.displayVersionString = "2.0 (beta)";
    return item;
}

} // namespace

// The expected id is the version and one URL joined by '|'. With both URLs the download URL wins.
// Without a download the page URL is used, and with neither the id is just "2.0".
TEST(FeedReleaseMapper, TheIdentityNamesTheDownloadElseThePageElseTheVersionAlone) {
    struct Case {
        const char* name;
        std::optional<std::string> fileURL;
        std::optional<std::string> infoURL;
        std::string id;
    };
    const Case cases[] = {
        {"both", "https://fernquill.com/Navorel-2.0.tar.gz", "https://fernquill.com/releases/2.0",
         "2.0|https://fernquill.com/Navorel-2.0.tar.gz"},
        {"page only", std::nullopt, "https://fernquill.com/releases/2.0", "2.0|https://fernquill.com/releases/2.0"},
        {"neither", std::nullopt, std::nullopt, "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = version2();
        item.fileURL = c.fileURL;
        item.infoURL = c.infoURL;
        EXPECT_EQ(FeedReleaseMapper{}.map(item).id.rawValue, c.id);
    }
}

// An empty description still counts as present: it becomes embedded notes with empty text and
// takes precedence over the notes link. A link alone gives remote notes, and with neither the
// release has no notes (nullopt).
TEST(FeedReleaseMapper, ReleaseNotesPreferTheDescriptionEvenWhenEmpty) {
    struct Case {
        const char* name;
        std::optional<std::string> description;
        std::optional<std::string> format;
        std::optional<std::string> notesURL;
        std::optional<UpdateRelease::ReleaseNotes> notes;
    };
    const Case cases[] = {
        {"empty description and a link", "", std::nullopt, "https://fernquill.com/notes",
         UpdateRelease::ReleaseNotes::embedded("", std::nullopt)},
        {"description with format", "* Faster tabs", "markdown", std::nullopt,
         UpdateRelease::ReleaseNotes::embedded("* Faster tabs", "markdown")},
        {"link only", std::nullopt, std::nullopt, "https://fernquill.com/notes",
         UpdateRelease::ReleaseNotes::remote("https://fernquill.com/notes")},
        {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = version2();
        item.itemDescription = c.description;
        item.itemDescriptionFormat = c.format;
        item.releaseNotesURL = c.notesURL;
        // The whole optional ReleaseNotes is compared, so the format must match as well: nullopt
        // for the plain description, "markdown" where one is given.
        EXPECT_EQ(FeedReleaseMapper{}.map(item).releaseNotes, c.notes);
    }
}

TEST(FeedReleaseMapper, FieldsCarryOverAndEveryCompatibilityCheckMustPass) {
    auto item = version2();
    // An instant 500 hours after the default date, so a copied date can be told apart from a
    // default one.
    item.date = VestibarDate{} + 500h;
    item.isCriticalUpdate = true;
    item.channel = "beta";
    item.minimumSystemVersion = "5.10";
    item.maximumSystemVersion = "7";
    const auto release = FeedReleaseMapper{}.map(item);
    EXPECT_EQ(release.version, "2.0");
    EXPECT_EQ(release.displayVersion, "2.0 (beta)");
    EXPECT_EQ(release.publicationDate, VestibarDate{} + 500h);
    EXPECT_TRUE(release.isCritical);
    // Stays false because version2() never sets the information-only flag.
    EXPECT_FALSE(release.isInformationOnly);
    EXPECT_EQ(release.channel, "beta");
    EXPECT_EQ(release.minimumSystemVersion, "5.10");
    EXPECT_EQ(release.maximumSystemVersion, "7");
    EXPECT_TRUE(release.isCompatible);

    // Each pass copies the fully compatible item and clears just one of the three OK flags through
    // a pointer to member. Clearing any one alone must make the release incompatible, so all three
    // are required.
    for (bool FeedItem::*check : {&FeedItem::minimumOperatingSystemVersionIsOK, &FeedItem::maximumOperatingSystemVersionIsOK,
                                  &FeedItem::minimumUpdateVersionIsOK}) {
        auto failing = item;
        failing.*check = false;
        EXPECT_FALSE(FeedReleaseMapper{}.map(failing).isCompatible);
    }
}
