/*
 * Checks the standard-error form of a log line and that copying there follows copyToStandardError.
 * Each test inspects the text loggedLines returns for what the lambda logs. The second test relies
 * on copying being on when its lambda starts, and it turns copying back on before returning.
 */
#include "Logging/SystemLog.h"
#include "TestSupport/LoggedLines.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <string>

using namespace navorel;
using navorel::testing::loggedLines;

namespace {

// "2026-12-14T09:32:01.123+0100": digits where the pattern has 9, the rest as it is.
bool isTimestamp(const std::string& text) {
    // Each '9' stands for a digit and '+' for either sign of the zone offset, over 28 characters.
    // For example, "2026-12-14T09:32:01.123-0500" matches, while a zone written as "Z" fails on
    // length.
    const std::string pattern = "9999-99-99T99:99:99.999+9999";
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i]));
        if (pattern[i] == '9' ? !digit : (pattern[i] == '+' ? text[i] != '+' && text[i] != '-' : text[i] != pattern[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(SystemLog, ALineOnStandardErrorSaysWhenWhoAndHowBad) {
    const std::string line = loggedLines([] { SystemLog("Updater").error("The update check failed: timedOut"); });
    // More than 29 characters means at least the 28-character timestamp, the space after it and
    // one more character, so the substrings below are never empty.
    ASSERT_GT(line.size(), 29u) << line;
    EXPECT_TRUE(isTimestamp(line.substr(0, 28))) << line;
    const std::string rest = line.substr(28);
    EXPECT_EQ(rest.find(" " + std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + "] "), 0u)
        << line;
    // After the program name and pid come the level, the category and a colon, then the message
    // and a single newline.
    EXPECT_TRUE(rest.ends_with("] error Updater: The update check failed: timedOut\n")) << line;
}

// A test process writes no journal lines, so standard error shows exactly
// what is copied there.
TEST(SystemLog, LinesGoToStandardErrorOnlyWhileCopiedThere) {
    const std::string lines = loggedLines([] {
        SystemLog("Application").info("copied");
        SystemLog::copyToStandardError(false);
        SystemLog("Application").info("not copied");
        SystemLog::copyToStandardError(true);
    });
    EXPECT_TRUE(lines.ends_with(" info Application: copied\n")) << lines;
    EXPECT_EQ(lines.find("not copied"), std::string::npos) << lines;
}
