/*
 * Checks the update router's rules for which notification responses show the update, the category
 * it registers with its one button, and the content made for an installable notice. Every check
 * uses the literal app id "B" except the content test, which uses the real app id.
 */
#include "AutomaticAppUpdates/UpdateLaunchSteps.h"
#include "AutomaticAppUpdates/UpdateNotificationContent.h"
#include "AutomaticAppUpdates/UpdateNotificationRouting.h"

#include "AppDetails/AppDetails.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

// Builds a response with a fixed first field; only the action, category and user info vary between
// cases.
NotificationResponse response(std::string action, std::string category,
                              std::map<std::string, std::string> userInfo) {
    return {"B.vestibar.update.installable.1.4", std::move(action), std::move(category), std::move(userInfo)};
}

TEST(UpdateNotificationRouter, OnlyAClickOnAnInstallableNoticeWithAVersionShowsTheUpdate) {
    const std::string category = "B.vestibar.update.installable";
    // User info that passes: kind exactly "installable" and a non-blank version.
    const std::map<std::string, std::string> good{{"vestibarNoticeType", "installable"}, {"vestibarReleaseVersion", "1.4"}};
    struct Case {
        const char* name;
        NotificationResponse response;
        int shown;
    } cases[] = {
        {"click on the notice", response("default", category, good), 1},
        {"Install Update", response("vestibar.update.show", category, good), 1},
        {"padded version", response("default", category, {{"vestibarNoticeType", "installable"}, {"vestibarReleaseVersion", " 1.4 "}}), 1},
        {"blank version", response("default", category, {{"vestibarNoticeType", "installable"}, {"vestibarReleaseVersion", " \n\t"}}), 0},
        {"no version", response("default", category, {{"vestibarNoticeType", "installable"}}), 0},
        {"capitalised kind", response("default", category, {{"vestibarNoticeType", "Installable"}, {"vestibarReleaseVersion", "1.4"}}), 0},
        {"no kind", response("default", category, {{"vestibarReleaseVersion", "1.4"}}), 0},
        {"other category", response("default", "B.vestibar.update.installablE", good), 0},
        {"other action", response("dismiss", category, good), 0},
    };
    // Each case gets a fresh counter and router, so a show in one case cannot count for another.
    // Only the default action or "vestibar.update.show" counts, and only with that exact category
    // and an exact-case kind. The version is trimmed, so " 1.4 " passes, while white space alone
    // fails.
    for (const auto& c : cases) {
        int shown = 0;
        // `installableCategoryIdentifier("B")` is "B.vestibar.update.installable", the category
        // the cases compare against.
        UpdateNotificationRouter router(installableCategoryIdentifier("B"), [&] { ++shown; });
        router.route(c.response);
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

// One category, holding the single action "vestibar.update.show" labelled "Install Update".
TEST(UpdateNotificationRouter, TheCategoryCarriesTheInstallUpdateButton) {
    EXPECT_EQ(makeUpdateNotificationCategories("B"),
              (std::vector<NotificationCategory>{{"B.vestibar.update.installable", {{"vestibar.update.show", "Install Update"}}}}));
}

TEST(UpdateNotificationContent, NamesTheDisplayVersionInTheInstallableCategory) {
    UpdateRelease release;
    release.version = "210";
    // The "%@" shows that the display version is put into the body literally, not used as a
    // format; "210" never appears in the text.
    release.displayVersion = "2.1 %@";
    auto content = makeUpdateNotificationContent(UpdateNotice::installable(release));
    // The title, an empty second field, a body naming the display version, and a category built
    // from the app's own id.
    EXPECT_EQ(content, (NotificationContent{"Update available", std::nullopt, "Navorel 2.1 %@ is ready to install.",
                                            AppDetails::idString() + ".vestibar.update.installable"}));
}

} // namespace
} // namespace navorel
