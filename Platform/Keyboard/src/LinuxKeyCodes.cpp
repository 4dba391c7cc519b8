#include "Keyboard/LinuxKeyCodes.h"

#include <array>

namespace navorel {

namespace {

// Virtual key code -> X key code of the same key position (evdev + 8).
// 0 marks codes without a key: 52, 66, 68, 70, 77, 108, 112 and 127 are unused,
// 63 is fn, which the keyboard handles itself and X never sees.
constexpr std::array<unsigned, 128> table = [] {
    std::array<unsigned, 128> t{};
    const std::pair<int, unsigned> keys[] = {
        {0, 38},   {1, 39},   {2, 40},   {3, 41},   {4, 43},   {5, 42},   {6, 52},   {7, 53},   // A S D F H G Z X
        {8, 54},   {9, 55},   {10, 94},  {11, 56},  {12, 24},  {13, 25},  {14, 26},  {15, 27},  // C V § B Q W E R
        {16, 29},  {17, 28},  {18, 10},  {19, 11},  {20, 12},  {21, 13},  {22, 15},  {23, 14},  // Y T 1 2 3 4 6 5
        {24, 21},  {25, 18},  {26, 16},  {27, 20},  {28, 17},  {29, 19},  {30, 35},  {31, 32},  // = 9 7 - 8 0 ] O
        {32, 30},  {33, 34},  {34, 31},  {35, 33},  {36, 36},  {37, 46},  {38, 44},  {39, 48},  // U [ I P Return L J '
        {40, 45},  {41, 47},  {42, 51},  {43, 59},  {44, 61},  {45, 57},  {46, 58},  {47, 60},  // K ; \ , / N M .
        {48, 23},  {49, 65},  {50, 49},  {51, 22},  {53, 9},                                    // Tab Space ` Backspace Escape
        {54, 134}, {55, 133}, {56, 50},  {57, 66},  {58, 64},  {59, 37},  {60, 62},  {61, 108}, // right Cmd, Cmd, Shift, Caps, Option, Ctrl, right Shift, right Option
        {62, 105}, {64, 195}, {65, 91},  {67, 63},  {69, 86},  {71, 77},  {72, 123}, {73, 122}, // right Ctrl, F17, KP . * + Clear, volume up/down
        {74, 121}, {75, 106}, {76, 104}, {78, 82},  {79, 196}, {80, 197}, {81, 125}, {82, 90},  // mute, KP / Enter -, F18 F19, KP = 0
        {83, 87},  {84, 88},  {85, 89},  {86, 83},  {87, 84},  {88, 85},  {89, 79},  {90, 198}, // KP 1-7, F20
        {91, 80},  {92, 81},  {93, 132}, {94, 97},  {95, 103}, {96, 71},  {97, 72},  {98, 73},  // KP 8 9, JIS Yen _ KP-comma, F5 F6 F7
        {99, 69},  {100, 74}, {101, 75}, {102, 131}, {103, 95}, {104, 130}, {105, 191}, {106, 194}, // F3 F8 F9 Eisu F11 Kana F13 F16
        {107, 192}, {109, 76}, {110, 135}, {111, 96}, {113, 193}, {114, 118}, {115, 110}, {116, 112}, // F14 F10 Menu F12 F15 Help(Insert) Home PgUp
        {117, 119}, {118, 70}, {119, 115}, {120, 68}, {121, 117}, {122, 67}, {123, 113}, {124, 114}, // Delete F4 End F2 PgDn F1 Left Right
        {125, 116}, {126, 111},                                                                 // Down Up
    };
    for (const auto& [code, x] : keys) t[static_cast<std::size_t>(code)] = x;
    return t;
}();

} // namespace

std::optional<unsigned> linuxKeyCode(CGKeyCode keyCode) {
    if (keyCode >= table.size() || table[keyCode] == 0) return std::nullopt;
    return table[keyCode];
}

} // namespace navorel
