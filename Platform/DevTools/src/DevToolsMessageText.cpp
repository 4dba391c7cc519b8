#include "DevTools/DevToolsMessageText.h"

#include "BoundedJSON/BoundedJSON.h"

#include <charconv>

namespace navorel {

namespace {

constexpr std::string_view replacementEscape = "\\ufffd";
constexpr std::string_view replacementBytes = "\xEF\xBF\xBD";

// Reads exactly four hex digits starting at `at`. If fewer than four characters are left, or any
// of them is not hex, it gives nullopt; for "d83d" it gives 0xD83D.
std::optional<unsigned> hexQuad(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
    if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
    return value;
}

bool isHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // These are the bounds for the second byte. The 0xE0 and 0xF0 leads narrow them to shut out
    // overlong forms, and 0xF4 narrows them to shut out code points past U+10FFFF, so E0 80 80
    // fails.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;  // above 0x9F: a surrogate
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else return 0;
    // A sequence cut off by the end of the text counts as malformed.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

} // namespace

std::string withReplacementCharacters(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    // inString flips at each quote outside an escape, because escapes are consumed two characters
    // at a time below and the quote in \" never reaches this check.
    bool inString = false;
    std::size_t i = 0;
    while (i < message.size()) {
        const char c = message[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = utf8Length(message, i);
            // Each byte that starts no valid sequence becomes one U+FFFD and the scan moves on a
            // byte, so C3 28 becomes EF BF BD followed by '('.
            if (length == 0) {
                out += replacementBytes;
                // A surrogate's three bytes make one replacement, not three.
                const bool surrogate = static_cast<unsigned char>(c) == 0xED && i + 2 < message.size() &&
                                       static_cast<unsigned char>(message[i + 1]) >= 0xA0 &&
                                       static_cast<unsigned char>(message[i + 1]) <= 0xBF &&
                                       (static_cast<unsigned char>(message[i + 2]) & 0xC0) == 0x80;
                i += surrogate ? 3 : 1;
            } else {
                out.append(message.substr(i, length));
                i += length;
            }
            continue;
        }
        if (c == '"') {
            inString = !inString;
        } else if (inString && c == '\\' && i + 1 < message.size()) {
            if (message[i + 1] != 'u') {
                out.append(message.substr(i, 2));
                i += 2;
                continue;
            }
            const auto unit = hexQuad(message, i + 2);
            if (unit && isHigh(*unit)) {
                const bool paired = i + 12 <= message.size() && message.substr(i + 6, 2) == "\\u" &&
                                    hexQuad(message, i + 8) && isLow(*hexQuad(message, i + 8));
                if (paired) {
                    out.append(message.substr(i, 12));
                    i += 12;
                } else {
                    out += replacementEscape;
                    i += 6;
                }
                continue;
            }
            if (unit && isLow(*unit)) {
                out += replacementEscape;
                i += 6;
                continue;
            }
            out.append(message.substr(i, 2));
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

nlohmann::json parsedDevToolsMessage(std::string_view message) {
    auto parsed = parseBoundedJSON(message);
    // A well-formed message costs one parse. If the repaired copy fails as well, that discarded
    // result is returned.
    if (parsed.is_discarded()) parsed = parseBoundedJSON(withReplacementCharacters(message));
    return parsed;
}

std::optional<std::int64_t> replyIdentifier(std::string_view message) {
    // Replies begin with their id; the rest of the message is not trusted.
    constexpr std::string_view prefix = "{\"id\":";
    // The prefix must match exactly, so {"id": 42}, with a space, gives nullopt.
    if (!message.starts_with(prefix)) return std::nullopt;
    std::int64_t id = 0;
    const char* begin = message.data() + prefix.size();
    auto [end, error] = std::from_chars(begin, message.data() + message.size(), id);
    // The number must be followed by ',' or '}', so {"id":42,"result":{}} gives 42. {"id":42 at
    // the end of the message, {"id":} and an id too large for int64 each give nullopt.
    if (error != std::errc() || end == begin || end == message.data() + message.size() || (*end != ',' && *end != '}')) {
        return std::nullopt;
    }
    return id;
}

} // namespace navorel
