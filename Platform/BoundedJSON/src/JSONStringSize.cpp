#include "BoundedJSON/JSONStringSize.h"

namespace navorel {

namespace {

// One character of the text, or one broken sequence: the bytes it spans and
// the bytes it is written as.
struct Unit {
    std::size_t length;
    std::size_t written;
};

constexpr std::size_t replacementSize = 3;  // U+FFFD in UTF-8

// The range the second byte of a sequence must lie in, by its first byte
// (Unicode's well-formed byte sequences); the other continuation bytes lie in
// 0x80..0xBF.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

constexpr Lead leadOf(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

Unit unitAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        switch (byte) {
        case '"':
        case '\\':
        case '\b':
        case '\f':
        case '\n':
        case '\r':
        case '\t':
            return {1, 2};
        default:
            return {1, byte < 0x20 ? std::size_t{6} : std::size_t{1}};
        }
    }
    const Lead lead = leadOf(byte);
    if (lead.length == 0) return {1, replacementSize};
    // A sequence broken off is replaced as one, up to the byte that broke it,
    // which starts the next unit.
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (at + i >= text.size()) return {i, replacementSize};
        const auto next = static_cast<unsigned char>(text[at + i]);
        const unsigned char low = i == 1 ? lead.low : 0x80;
        const unsigned char high = i == 1 ? lead.high : 0xBF;
        if (next < low || next > high) return {i, replacementSize};
    }
    return {lead.length, lead.length};
}

} // namespace

std::size_t jsonStringSize(std::string_view text) {
    std::size_t size = 2;
    for (std::size_t at = 0; at < text.size();) {
        const Unit unit = unitAt(text, at);
        size += unit.written;
        at += unit.length;
    }
    return size;
}

std::string_view jsonStringPrefix(std::string_view text, std::size_t maximumSize) {
    std::size_t size = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const Unit unit = unitAt(text, at);
        if (size + unit.written > maximumSize) break;
        size += unit.written;
        at += unit.length;
    }
    return text.substr(0, at);
}

} // namespace navorel
