/*
 * Tests the two shell report sources and the shared manager without a display. It uses fake user
 * defaults and a queue executor as the main executor. The destructor clears the shared manager so
 * each test starts without one.
 */
#include "Shell/SupportReportSources.h"

#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "State/SharedKeys.h"
#include "UserDefaults/UserDefaults.h"

#include <gtest/gtest.h>

using namespace navorel;
using Rows = std::vector<std::pair<std::string, std::string>>;

namespace {

class SupportReportSourcesTest : public ::testing::Test {
protected:
    ~SupportReportSourcesTest() override { DiagnosticsManager::setShared(nullptr); }

    DependencyOverride<UserDefaultsKey> defaultsOverride{std::make_shared<FakeUserDefaults>()};
    DependencyOverride<MainExecutorKey> mainOverride{std::make_shared<QueueExecutor>()};
};

TEST_F(SupportReportSourcesTest, BrowsersSectionListsStoredBrowsersInRegistryOrder) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> stored;
        Rows rows;
    };
    // With nothing stored, every supported browser is expected with the defaults "-" and unknown.
    // With two stored, only those two appear, in supported-browser order, and a version containing
    // quotes passes through unchanged.
    const Case cases[] = {
        {"fresh installation",
         std::nullopt,
         {{"Brave Browser", "-, assistive access: unknown"},
          {"Chromium", "-, assistive access: unknown"},
          {"Google Chrome", "-, assistive access: unknown"},
          {"Microsoft Edge", "-, assistive access: unknown"},
          {"Safari", "-, assistive access: unknown"},
          {"Vivaldi", "-, assistive access: unknown"}}},
        {"some browsers stored, Safari not",
         nlohmann::json{{"com.google.chrome", R"({"assistiveAccess":"granted","version":"124.0 \"beta\""})"},
                        {"com.brave.browser", R"({"assistiveAccess":"denied","version":"-"})"}},
         {{"Brave Browser", "-, assistive access: denied"}, {"Google Chrome", "124.0 \"beta\", assistive access: granted"}}},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<FakeUserDefaults>();
        // Each case gets its own fresh store, which replaces the fixture's store for that case
        // only.
        if (c.stored) store->set("e09e6ffa", *c.stored);
        DependencyOverride<UserDefaultsKey> storeOverride{store};
        const auto section = BrowserStateReporter().report();
        EXPECT_EQ(section.title, "Browsers") << c.name;
        EXPECT_EQ(section.rows, c.rows) << c.name;
    }
}

TEST_F(SupportReportSourcesTest, SharedManagerIsMadeOnceWithTheApplicationsSources) {
    const auto first = makeSharedDiagnosticsManager();
    // A second call must return the very same manager.
    EXPECT_EQ(makeSharedDiagnosticsManager(), first);
    ASSERT_EQ(first->reporters().size(), 2u);
    EXPECT_EQ(first->reporters()[0]->report().title, "App State");
    EXPECT_EQ(first->reporters()[1]->report().title, "Browsers");
    // The file name's own %@ stays as it is: the placeholder is filled once and the inserted name
    // is not read as a format.
    EXPECT_EQ(first->presentationCopy().manualAttachmentAlertMessage("My %@ Report.html"),
              "Please attach My %@ Report.html to your support request.");
}

} // namespace
