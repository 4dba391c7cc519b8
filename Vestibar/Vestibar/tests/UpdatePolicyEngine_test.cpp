/*
 * Tests compareVersions and UpdatePolicyEngine::select. The comparison orders digit runs by
 * numeric value and letters without regard to case. Selection offers the newest compatible release
 * that is newer than the current version and in the default channel or an allowed one, and
 * otherwise reports up to date as of the check time. Ties between equal versions are broken by
 * publication date, then by identifier, then by feed order.
 */
#include "Vestibar/UpdatePolicyEngine.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace std::chrono_literals;

namespace {

// A fixed check time lets up-to-date results be compared for equality.
const VestibarDate checkedAt = VestibarDate{} + 1000h;

// Builds a feed release whose display version matches its version; without a channel it belongs to
// the default channel.
UpdateRelease feedItem(std::string id, std::string version, std::optional<std::string> channel = std::nullopt,
                       bool compatible = true, std::optional<VestibarDate> published = std::nullopt) {
    return UpdateRelease{.id = {std::move(id)},
                         .version = version,
                         .displayVersion = version,
                         .publicationDate = published,
                         .releaseNotes = std::nullopt,
                         .isCritical = false,
                         .isInformationOnly = false,
                         .channel = std::move(channel),
                         .minimumSystemVersion = std::nullopt,
                         .maximumSystemVersion = std::nullopt,
                         .isCompatible = compatible};
}

struct SelectionCase {
    const char* name;
    std::vector<UpdateRelease> releases;
    std::string currentVersion;
    std::set<std::string> allowedChannels;
    std::optional<std::string> offeredID; // none: up to date
};

} // namespace

TEST(CompareVersions, ComparesDigitRunsByValueAndLettersWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"10", "9", 1}, {"2.0b", "2.0B", 0}, {"2.0", "2.0", 0}, {"2.0", "2.0.1", -1},
        {"1.9.1", "1.10", -1}, {"2.0a", "2.0b", -1}, {"", "1", -1}, {"240", "239", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int order = compareVersions(c.a, c.b);
        // Only the sign of the result is specified, so it is reduced to -1, 0 or 1 before
        // comparing, and each pair is checked in both directions.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        const int reverse = compareVersions(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
    }
}

TEST(UpdatePolicyEngine, OffersTheBestEligibleRelease) {
    const VestibarDate monday = VestibarDate{} + 24h;
    const VestibarDate tuesday = VestibarDate{} + 48h;
    // Channel names must match an allowed name exactly, and the default channel is always allowed.
    // Among equal versions, a dated release beats an undated one, the later date wins, and after
    // that the smaller identifier wins.
    const SelectionCase cases[] = {
        {"no releases", {}, "1.0", {}, std::nullopt},
        {"only incompatible", {feedItem("a", "9.0", std::nullopt, false)}, "1.0", {}, std::nullopt},
        {"numeric runs", {feedItem("a", "1.9.1"), feedItem("b", "1.10")}, "1.9", {}, "b"},
        {"same version", {feedItem("a", "2.0")}, "2.0", {}, std::nullopt},
        {"same version but for case", {feedItem("a", "2.0B")}, "2.0b", {}, std::nullopt},
        {"older only", {feedItem("a", "1.2")}, "1.3", {}, std::nullopt},
        {"preview not allowed", {feedItem("a", "3.0", "preview")}, "2.0", {}, std::nullopt},
        {"preview allowed", {feedItem("a", "3.0", "preview")}, "2.0", {"preview"}, "a"},
        {"channel names are case-sensitive", {feedItem("a", "3.0", "preview")}, "2.0", {"Preview"}, std::nullopt},
        {"default channel beside an allowed one", {feedItem("a", "3.0", "preview"), feedItem("b", "2.5")}, "2.0", {}, "b"},
        {"incompatible newest skipped", {feedItem("a", "4.0", std::nullopt, false), feedItem("b", "3.0")}, "2.0", {}, "b"},
        {"dated beats undated", {feedItem("a", "3.0"), feedItem("b", "3.0", std::nullopt, true, monday)}, "2.0", {}, "b"},
        {"later date wins", {feedItem("a", "3.0", std::nullopt, true, monday), feedItem("b", "3.0", std::nullopt, true, tuesday)},
         "2.0", {}, "b"},
        {"smaller identifier wins", {feedItem("z", "3.0", std::nullopt, true, monday), feedItem("m", "3.0", std::nullopt, true, monday)},
         "2.0", {}, "m"},
        {"newest wherever it stands", {feedItem("a", "2.1"), feedItem("b", "2.3"), feedItem("c", "2.2")}, "2.0", {}, "b"},
    };
    const UpdatePolicyEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = engine.select(c.releases, c.currentVersion, c.allowedChannels, checkedAt);
        if (!c.offeredID) {
            EXPECT_EQ(result, UpdateAvailability::upToDate(checkedAt));
        } else {
            ASSERT_TRUE(result.isAvailable());
            EXPECT_EQ(result.as<UpdateAvailability::Installable>()->release.id.rawValue, *c.offeredID);
        }
    }
}

// Id and version are identical, so only the display versions tell the two apart. The first in the
// feed is offered.
TEST(UpdatePolicyEngine, FullTiesKeepFeedOrder) {
    auto first = feedItem("same", "3.0");
    first.displayVersion = "first";
    auto second = feedItem("same", "3.0");
    second.displayVersion = "second";
    const auto result = UpdatePolicyEngine().select({first, second}, "2.0", {}, checkedAt);
    EXPECT_EQ(result, UpdateAvailability::installable(first));
}
