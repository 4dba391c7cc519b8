#include "Logging/SystemLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

using namespace navorel;

namespace {

// What `write` sends to standard error while it runs.
template <class Write>
std::string standardErrorOf(Write write) {
    char path[] = "/tmp/navorel-log-XXXXXX";
    const int file = ::mkstemp(path);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    write();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text(4096, '\0');
    text.resize(static_cast<std::size_t>(::pread(file, text.data(), text.size(), 0)));
    ::close(file);
    ::unlink(path);
    return text;
}

// "2026-12-14T09:32:01.123+0100": digits where the pattern has 9, the rest as it is.
bool isTimestamp(const std::string& text) {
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
    ::setenv("NAVOREL_LOG_STDERR", "1", 1);
    const std::string line = standardErrorOf([] { SystemLog("Updater").error("The update check failed: timedOut"); });
    ASSERT_GT(line.size(), 29u) << line;
    EXPECT_TRUE(isTimestamp(line.substr(0, 28))) << line;
    const std::string rest = line.substr(28);
    EXPECT_EQ(rest.find(" " + std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + "] "), 0u)
        << line;
    EXPECT_TRUE(rest.ends_with("] error Updater: The update check failed: timedOut\n")) << line;
}
