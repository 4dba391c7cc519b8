/*
 * Checks the reading of desktop entries. parse takes keys from the [Desktop Entry] group only, and
 * execArguments turns an Exec line into argument words. resolveExecutable finds a program's
 * executable file on a search path or by its absolute path.
 */
#include "Workspace/DesktopEntry.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(DesktopEntry, ReadsTheMainGroupOnlyWithKeyFileEscapes) {
    const auto entry = DesktopEntry::parse(R"(# comment
[Desktop Action new-window]
Name=New Window
Exec=other --new-window

[Desktop Entry]
Type = Application
Name[de]=Netzbrowser
Name=Web\sBrowser\\Tool
Exec=browser %U
TryExec=browser
NoDisplay=true
StartupWMClass=Web-Browser
Name=Ignored second name
[Other Group]
Hidden=true
StartupWMClass=other
)");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    EXPECT_EQ(entry->name, "Web Browser\\Tool");
    EXPECT_EQ(entry->exec, "browser %U");
    EXPECT_EQ(entry->tryExec, "browser");
    EXPECT_EQ(entry->startupWMClass, "Web-Browser");
    EXPECT_TRUE(entry->noDisplay);
    EXPECT_FALSE(entry->hidden);
    // Input with no [Desktop Entry] group gives no entry.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Action x]\nExec=x\n"));
}

TEST(DesktopEntry, ExecLinesBecomeArgumentsWithoutFieldCodesOrShellMeaning) {
    struct Case {
        std::string exec;
        std::optional<std::vector<std::string>> expected;
    };
    // Field codes are dropped even inside a word, so --file=%f; becomes --file=;, and %% becomes
    // %. Quotes group words, while ; and $(…) stay plain text. An unclosed quote, or a line left
    // with no words, gives no arguments.
    const std::vector<Case> cases{
        {"/usr/bin/google-chrome-stable %U", std::vector<std::string>{"/usr/bin/google-chrome-stable"}},
        {"chromium --incognito %f %F %u %i %c %k", std::vector<std::string>{"chromium", "--incognito"}},
        {R"(app "two words" "a \"quote\" and \$HOME" '$(rm -rf ~)')",
         std::vector<std::string>{"app", "two words", "a \"quote\" and $HOME", "$(rm -rf ~)"}},
        {"app --progress=100%% --file=%f; ls", std::vector<std::string>{"app", "--progress=100%", "--file=;", "ls"}},
        {"app \"open", std::nullopt},
        {"   %U ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(execArguments(c.exec), c.expected) << c.exec;
}

TEST(DesktopEntry, ProgramsResolveToExecutableFilesOnly) {
    const std::string source = NAVOREL_TEST_SOURCE_DIR;
    const std::string bin = source + "/tests/fixtures/bin";
    EXPECT_EQ(resolveExecutable("google-chrome", "relative/bin:" + bin + ":/nowhere"),
              std::filesystem::path(bin) / "google-chrome");
    // An absolute path resolves even with an empty search path.
    EXPECT_EQ(resolveExecutable(bin + "/chromium", ""), std::filesystem::path(bin) / "chromium");
    // Found on the path, but not executable; relative paths and missing programs never resolve.
    EXPECT_EQ(resolveExecutable("not-executable", bin), std::nullopt);
    EXPECT_EQ(resolveExecutable("tests/fixtures/bin/chromium", bin), std::nullopt);
    EXPECT_EQ(resolveExecutable("microsoft-edge", bin), std::nullopt);
}
