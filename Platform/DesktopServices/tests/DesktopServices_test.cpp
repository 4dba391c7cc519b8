/*
 * Checks the pure pieces behind the desktop services: desktop folder choice against a set of
 * existing paths, the xdg-email argument list and its refusals, and kernel release parsing.
 */
#include "DesktopServices/MailComposeService.h"
#include "DesktopServices/OperatingSystemVersion.h"
#include "DesktopServices/UserFolders.h"

#include <gtest/gtest.h>

#include <set>

using namespace navorel;

TEST(UserFolders, DesktopFallsBackFromXDGToDesktopToHome) {
    struct Case {
        std::optional<std::string> xdgOutput;
        std::set<std::string> existing;
        std::vector<std::filesystem::path> expected;
    };
    const std::filesystem::path home = "/home/ann";
    // In order: a usable xdg answer beats ~/Desktop; a missing xdg folder falls back to ~/Desktop;
    // no answer uses ~/Desktop; nothing existing leaves home; an answer of home itself and a
    // relative answer both end at home.
    const std::vector<Case> cases{
        {"/home/ann/Schreibtisch\n", {"/home/ann/Schreibtisch", "/home/ann/Desktop"}, {"/home/ann/Schreibtisch", home}},
        {"/home/ann/Schreibtisch\n", {"/home/ann/Desktop"}, {"/home/ann/Desktop", home}},
        {std::nullopt, {"/home/ann/Desktop"}, {"/home/ann/Desktop", home}},
        {std::nullopt, {}, {home}},
        {"/home/ann\n", {"/home/ann"}, {home}},
        {"relative/Desktop\n", {"relative/Desktop"}, {home}},
    };
    for (const auto& c : cases) {
        const auto found = chooseDesktopDirectories(
            c.xdgOutput, home, [&](const std::filesystem::path& folder) { return c.existing.contains(folder.string()); });
        EXPECT_EQ(found, c.expected) << c.xdgOutput.value_or("(none)");
    }
}

TEST(MailComposeService, XDGEmailGetsOneArgumentPerValueAndNoOptionLookalikes) {
    // Shell characters in the subject and the space in the attachment path must each stay inside
    // one argument.
    const auto arguments = xdgEmailArguments(
        {"Navorel 1.0 (1) feedback; rm -rf ~", {"support@example.com"}, {"/home/ann/Desktop/Navorel Report.html"}});
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (std::vector<std::string>{"xdg-email", "--utf8", "--subject",
                                                    "Navorel 1.0 (1) feedback; rm -rf ~", "--attach",
                                                    "/home/ann/Desktop/Navorel Report.html", "support@example.com"}));

    // Refused are a recipient without '@', one carrying '?', a list whose second recipient lacks
    // '@' though the first is fine, and a relative attachment.
    EXPECT_FALSE(xdgEmailArguments({"s", {"--help"}, {}}));
    EXPECT_FALSE(xdgEmailArguments({"s", {"a@b.c?attach=/etc/passwd"}, {}}));
    EXPECT_FALSE(xdgEmailArguments({"s", {"a@b.c", "x"}, {}}));
    EXPECT_FALSE(xdgEmailArguments({"s", {"a@b.c"}, {"-report.html"}}));
}

TEST(OperatingSystemVersion, KernelReleaseGivesThreeNumbers) {
    EXPECT_EQ(parseKernelRelease("6.1.0-13-amd64"), (OperatingSystemVersion{6, 1, 0}));
    // A fourth number in the release is ignored.
    EXPECT_EQ(parseKernelRelease("5.15.133.1-microsoft-standard-WSL2"), (OperatingSystemVersion{5, 15, 133}));
    EXPECT_EQ(parseKernelRelease("6.8"), (OperatingSystemVersion{6, 8, 0}));
    EXPECT_EQ(parseKernelRelease("weird"), (OperatingSystemVersion{0, 0, 0}));
}
