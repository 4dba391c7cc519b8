/*
 * Checks parseLaunchOptions against tables of command lines. Readable ones must yield the two
 * flags. Help, version and unreadable ones must yield the expected exit status, output stream and
 * a fragment of the text.
 */
#include "Shell/LaunchOptions.h"

#include "AppDetails/AppDetails.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(LaunchOptions, ReadsTheLaunchKind) {
    struct Case {
        std::vector<std::string> arguments;
        bool hidden;
        bool fromNotification;
    };
    const Case cases[] = {
        {{"navorel"}, false, false},
        {{"navorel", "--hidden"}, true, false},
        {{"navorel", "--launched-from-notification"}, false, true},
        {{"navorel", "--launched-from-notification", "--hidden"}, true, true},
    };
    for (const auto& c : cases) {
        const auto options = parseLaunchOptions(c.arguments);
        // The message prints the argument count, which is enough to tell these four cases apart.
        ASSERT_TRUE(options) << c.arguments.size();
        EXPECT_EQ(options->hidden, c.hidden);
        EXPECT_EQ(options->launchedFromNotification, c.fromNotification);
    }
}

TEST(LaunchOptions, HelpVersionAndUnreadableCommandLinesEndTheStart) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        bool toStandardError;
        std::string contains;
    };
    // The help cases check that the option list and the bare program name appear, and the version
    // case shows that --version wins over --hidden. A misspelt option, a stray positional argument
    // and --help-all, which the parser does not offer, each fail with status 2 on standard error.
    const Case cases[] = {
        {{"/opt/x/navorel", "--help"}, 0, false, "--launched-from-notification"},
        {{"navorel", "-h"}, 0, false, "Usage: navorel"},
        {{"navorel", "--hidden", "--version"}, 0, false, AppDetails::name() + " " + AppDetails::versionWithBuild()},
        {{"navorel", "--hiden"}, 2, true, "hiden"},
        {{"navorel", "somefile"}, 2, true, "somefile"},
        {{"navorel", "--help-all"}, 2, true, "help-all"},
    };
    for (const auto& c : cases) {
        const auto options = parseLaunchOptions(c.arguments);
        ASSERT_FALSE(options) << c.arguments.back();
        EXPECT_EQ(options.error().status, c.status) << c.arguments.back();
        EXPECT_EQ(options.error().toStandardError, c.toStandardError) << c.arguments.back();
        EXPECT_NE(options.error().text.find(c.contains), std::string::npos) << options.error().text;
    }
}
