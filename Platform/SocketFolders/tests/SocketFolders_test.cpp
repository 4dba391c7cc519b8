/*
 * Checks the socket path limit, and which temporary folder is chosen for each kind of TMPDIR and
 * each amount of room asked for.
 */
#include "SocketFolders/SocketFolders.h"
#include "TestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace navorel;

TEST(SocketFolders, TheLongestSocketPathIsWhatASocketAddressHoldsBeforeItsClosingNul) {
    EXPECT_EQ(longestSocketPath, 107u);
    EXPECT_TRUE(socketPathFits(std::string(107, 'a')));
    EXPECT_FALSE(socketPathFits(std::string(108, 'a')));
}

TEST(SocketFolders, TheTemporaryFolderServesWhileItLeavesTheRoomElseTmp) {
    // 40 bytes below each folder; a folder of 67 bytes leaves exactly that.
    const std::string fits = "/" + std::string(66, 'f');
    // 68 + 40 is 108, one past the 107 allowed, so /tmp is answered instead.
    const std::string oneByteTooLong = fits + "g";
    struct Case {
        const char* label;
        std::optional<std::string> temporary;
        std::size_t room;
        std::optional<std::filesystem::path> expected;
    };
    // In the last case "/tmp" is 4 bytes and 4 + 104 is 108, so not even /tmp leaves the room.
    const std::vector<Case> cases{
        {"a short TMPDIR", "/tmp/user/1000", 40, "/tmp/user/1000"},
        {"a TMPDIR that leaves exactly the room", fits, 40, fits},
        {"a TMPDIR one byte too long", oneByteTooLong, 40, "/tmp"},
        {"a TMPDIR of 80 bytes", "/tmp/" + std::string(75, 'x'), 40, "/tmp"},
        {"no TMPDIR", std::nullopt, 40, "/tmp"},
        {"an empty TMPDIR", "", 40, "/tmp"},
        {"a relative TMPDIR", "tmp", 40, "/tmp"},
        {"room that not even /tmp leaves", "/tmp", 104, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new ScopedEnvironment each turn, so each case's TMPDIR is restored before the next one
        // is set.
        ScopedEnvironment environment;
        environment.set("TMPDIR", c.temporary);
        EXPECT_EQ(temporaryFolderWithRoomFor(c.room), c.expected);
    }
}
