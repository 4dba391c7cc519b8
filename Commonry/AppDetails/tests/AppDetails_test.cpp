/*
 * Checks the application details against the live bundle and against fake bundles built in each
 * test, covering the fallbacks, the order of build-date sources, the preview flag and the sandbox
 * probe. Files made in the temporary folder carry the process id in their names and are removed at
 * the end of their test.
 */
#include "AppDetails/AppDetails.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

using namespace navorel;

TEST(AppDetails, TheLiveBundleCarriesTheBuildIdentity) {
    // These expect the identity constants this build is configured with.
    EXPECT_EQ(AppDetails::idString(), "com.fernquill.navorel");
    EXPECT_EQ(AppDetails::name(), "Navorel");
    EXPECT_EQ(AppDetails::version(), "1.0.0");
    EXPECT_EQ(AppDetails::build(), "1");
    EXPECT_EQ(AppDetails::versionWithBuild(), "1.0.0 (1)");
    EXPECT_EQ(AppDetails::details(), "com.fernquill.navorel / 1.0.0 (1) / PID: " + std::to_string(::getpid()));
    EXPECT_LE(AppDetails::buildDate(), std::chrono::system_clock::now());
    // The same address on every call shows that the text is kept, not rebuilt.
    EXPECT_EQ(&AppDetails::details(), &AppDetails::details());
}

TEST(AppDetails, FallbacksForAMissingIdentityAndMistypedValues) {
    FakeBundle bare;
    EXPECT_EQ(AppDetails::idString(bare), "notABundle");
    EXPECT_EQ(AppDetails::name(bare), "unknown");
    EXPECT_EQ(AppDetails::versionWithBuild(bare), "0.0.0 (0)");
    EXPECT_EQ(AppDetails::details(bare, 4711), "notABundle / 0.0.0 (0) / PID: 4711");

    FakeBundle mistyped;
    mistyped.identifier = "com.example.app";
    // A value of each non-string kind falls back, just as a missing key does.
    mistyped.infoDictionary = {{"CFBundleName", 42}, {"CFBundleShortVersionString", nullptr}, {"CFBundleVersion", true}};
    EXPECT_EQ(AppDetails::name(mistyped), "unknown");
    EXPECT_EQ(AppDetails::versionWithBuild(mistyped), "0.0.0 (0)");

    FakeBundle app;
    app.identifier = "com.example.app";
    // Values are used as they stand, spaces included.
    app.infoDictionary = {{"CFBundleName", " Example "}, {"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "7"}};
    EXPECT_EQ(AppDetails::name(app), " Example ");
    EXPECT_EQ(AppDetails::details(app, 4711), "com.example.app / 2.0 (7) / PID: 4711");
}

TEST(AppDetails, BuildDateFallsBackToNowWithoutReadableFiles) {
    const AppDetails::Date fixed{std::chrono::seconds(1'000)};
    FakeBundle missing;
    // Neither path exists, so both birth-time reads fail and the injected clock decides.
    missing.resources["Info.plist"] = "/nonexistent/Info.plist";
    missing.executable = "/nonexistent/navorel";
    EXPECT_EQ(AppDetails::buildDate(missing, [&] { return fixed; }), fixed);

    // A real file is dated by the file system (when it records birth times),
    // never by the clock.
    const auto file = std::filesystem::temp_directory_path() / ("navorel-app-" + std::to_string(::getpid()));
    std::ofstream(file) << "x";
    FakeBundle present;
    present.executable = file;
    const auto dated = AppDetails::buildDate(present, [&] { return fixed; });
    // Either the file system records no birth time, which gives the clock's value, or the birth
    // time is later than 1000 seconds after the epoch.
    EXPECT_TRUE(dated == fixed || dated > fixed);
    std::filesystem::remove(file);
}

TEST(AppDetails, PreviewOnlyForTheExactValueOne) {
    EXPECT_TRUE(AppDetails::isPreviewBuild("1"));
    for (const char* value : {"true", "YES", "01", "1 ", ""}) EXPECT_FALSE(AppDetails::isPreviewBuild(value)) << value;
    EXPECT_FALSE(AppDetails::isPreviewBuild(nullptr));
}

TEST(AppDetails, SandboxedWhenTheProbeIsNotWritable) {
    const auto probe = std::filesystem::temp_directory_path() / ("navorel-probe-" + std::to_string(::getpid()));
    // The probe has not been created yet, so it is not writable; once it exists it is.
    EXPECT_TRUE(AppDetails::isSandboxed(probe));
    std::ofstream(probe) << "";
    EXPECT_FALSE(AppDetails::isSandboxed(probe));
    std::filesystem::remove(probe);
}

TEST(LiveBundle, ResourceNamesCannotLeaveTheResourceFolder) {
    const auto& bundle = LiveBundle::main();
    // Each of these names fails the plain-name check before any file is looked at.
    for (const char* name : {"", ".", "..", "../CMakeCache.txt", "/etc/passwd"})
        EXPECT_FALSE(bundle.pathForResource(name)) << name;
    // A plain name passes the check, but no such file exists.
    EXPECT_FALSE(bundle.pathForResource("no-such-resource.json"));
}
