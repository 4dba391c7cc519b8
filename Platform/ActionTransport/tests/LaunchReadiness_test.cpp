/*
 * Exercises the readiness channel between a front end and the application it launches. The
 * application's end reaches the application as a descriptor number in the environment, and
 * takeReadinessDescriptor claims it. announceReadiness tells the front end, which awaits with a
 * timeout and reads one of three outcomes: waiting, ready, or ended when the application's end
 * closes without an announcement. A front end that has already gone must not hurt the announcing
 * application, and takeReadinessDescriptor refuses any value that is not a fitting descriptor
 * above the standard three.
 */
#include "ActionTransport/LaunchReadiness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace navorel;

namespace {

// Hands the application's end over as its launcher does: by number, in the
// environment.
void passInEnvironment(ReadinessChannel& channel) {
    // dup gives the end a new number. Closing the channel's own copy then leaves only that number,
    // as if it had been inherited.
    const int inherited = ::dup(channel.applicationEnd.get());
    channel.applicationEnd.reset();
    ::setenv(readinessVariable, std::to_string(inherited).c_str(), 1);
}

} // namespace

TEST(LaunchReadiness, AnAnnouncementReachesTheFrontEndAndNothingElseInheritsTheChannel) {
    auto channel = makeReadinessChannel();
    ASSERT_TRUE(channel) << channel.error();
    passInEnvironment(*channel);

    // Taking the descriptor clears the variable and sets close-on-exec, so processes the
    // application starts see neither of them.
    auto taken = takeReadinessDescriptor();
    ASSERT_TRUE(taken);
    EXPECT_EQ(std::getenv(readinessVariable), nullptr);
    EXPECT_TRUE(::fcntl(taken->get(), F_GETFD) & FD_CLOEXEC);
    // Before any announcement, a short wait ends as waiting, not ended, because the application's
    // end is still open.
    EXPECT_EQ(awaitReadiness(channel->frontEnd, 0.05), Readiness::waiting);

    announceReadiness(std::move(*taken));
    EXPECT_EQ(awaitReadiness(channel->frontEnd, 10), Readiness::ready);
}

TEST(LaunchReadiness, AnApplicationThatEndsWithoutAnnouncingClosesTheChannel) {
    auto channel = makeReadinessChannel();
    ASSERT_TRUE(channel) << channel.error();
    channel->applicationEnd.reset();
    // With no announcement, closing the application's end is the only signal, and it reads as
    // ended.
    EXPECT_EQ(awaitReadiness(channel->frontEnd, 10), Readiness::ended);
}

TEST(LaunchReadiness, AnnouncingToAFrontEndThatGaveUpDoesNotHurtTheApplication) {
    auto channel = makeReadinessChannel();
    ASSERT_TRUE(channel) << channel.error();
    channel->frontEnd.reset();
    // A pipe would end this process with SIGPIPE here.
    announceReadiness(std::move(channel->applicationEnd));
    SUCCEED();
}

// Refused values are an empty one, one that is not a number, the standard descriptors 1 and 2, a
// negative number, a trailing space, the descriptor of a regular file, and a number with no open
// descriptor. The variable is cleared after every attempt.
TEST(LaunchReadiness, OnlyASocketAboveTheStandardThreeIsTaken) {
    char path[] = "/tmp/navorel-readiness-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    ::unlink(path);
    for (const std::string& value : std::vector<std::string>{"", "x", "1", "2", "-4", "3 ", std::to_string(file), "99999"}) {
        SCOPED_TRACE("\"" + value + "\"");
        ::setenv(readinessVariable, value.c_str(), 1);
        EXPECT_FALSE(takeReadinessDescriptor());
        EXPECT_EQ(std::getenv(readinessVariable), nullptr);
    }
    EXPECT_EQ(::fcntl(file, F_GETFD), 0) << "a descriptor that was not taken is left as it is";
    ::close(file);
}
