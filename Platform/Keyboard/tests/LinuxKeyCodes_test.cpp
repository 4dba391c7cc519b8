/*
 * Checks the mapping from CGKeyCode positions to X key codes. Every position below 128 that maps
 * must land in the X range 8 to 255, and no two positions may share a key. A table of known
 * positions pins exact results, including positions that map to nothing.
 */
#include "Keyboard/LinuxKeyCodes.h"

#include <gtest/gtest.h>

#include <map>

using namespace navorel;

namespace {

TEST(LinuxKeyCodes, EveryKeyPositionHasItsOwnKey) {
    std::map<unsigned, CGKeyCode> owners;
    for (CGKeyCode code = 0; code < 128; ++code) {
        const auto key = linuxKeyCode(code);
        if (!key) continue;
        EXPECT_GE(*key, 8u) << code;
        EXPECT_LE(*key, 255u) << code;
        // emplace refuses a key that is already present, so on a duplicate `added` is false and
        // `it` points at the earlier code that owns the key, which the message names.
        const auto [it, added] = owners.emplace(*key, code);
        EXPECT_TRUE(added) << code << " and " << it->second << " share X key " << *key;
    }
    // All but 52, 63 (fn), 66, 68, 70, 77, 108, 112 and 127.
    EXPECT_EQ(owners.size(), 119u);
}

TEST(LinuxKeyCodes, KnownPositions) {
    struct Case {
        CGKeyCode code;
        std::optional<unsigned> key;
    };
    const Case cases[] = {
        {0, 38},     // A
        {6, 52},     // Z
        {18, 10},    // 1
        {36, 36},    // Return
        {48, 23},    // Tab
        {55, 133},   // Command: the Super key
        {58, 64},    // Option: Alt
        {76, 104},   // keypad Enter
        {83, 87},    // keypad 1
        {122, 67},   // F1
        {126, 111},  // Up
        {63, std::nullopt},   // fn never reaches X
        {52, std::nullopt},
        {128, std::nullopt},
        {0xFFFF, std::nullopt},
    };
    // This is an optional comparison: a nullopt expectation passes only when linuxKeyCode gives no
    // key. So 128 and 0xFFFF, past the checked range, must map to nothing.
    for (const auto& c : cases) EXPECT_EQ(linuxKeyCode(c.code), c.key) << c.code;
}

} // namespace
