/*
 * Holds the base64 sample tables used by the Base64 tests. Each table is built once, on its
 * function's first call, and then returned by reference. Malformed samples leave their bytes
 * empty, since only their text is used.
 */
#include "support/Base64Samples.h"

namespace navorel {

using namespace std::string_literals;

const std::vector<Base64Sample>& malformedBase64Samples() {
    // A static local is initialised once, even if the first calls come from several threads.
    static const std::vector<Base64Sample> samples{
        {"padding alone", "====", ""},
        {"three padding characters", "A===", ""},
        {"padding in the middle", "AB==CD==", ""},
        {"a letter after padding", "AA=A", ""},
        {"padding before the last group", "Zg==Zm9v", ""},
        {"one padding character too many", "Zg===", ""},
        {"one padding character too few", "Zg=", ""},
        {"missing padding", "Zg", ""},
        {"a lone letter", "Z", ""},
        {"five letters", "Zm9vY", ""},
        {"bits left over after two padding characters", "Zh==", ""},
        {"bits left over after one padding character", "Zm9=", ""},
        {"a character outside the alphabet", "Zm9@", ""},
        {"the URL-safe alphabet", "-_-_", ""},
        {"a space inside", "Zm9v Zg==", ""},
        {"leading spaces", "    Zm9v", ""},
        {"a line break in place of padding", "Zm9vYmE\n", ""},
        {"trailing line breaks", "Zm9vYmE=\r\n\r\n", ""},
        {"a line break between groups", "Zm9v\nYmFy", ""},
        {"a tab at the end", "Zm9vYmE\t", ""},
        {"a zero byte", "Zm9\0"s, ""},
        {"a character beyond ASCII", "Zm9\xc3", ""},
    };
    return samples;
}

const std::vector<Base64Sample>& wellFormedBase64Samples() {
    // The "s" suffix keeps embedded zero bytes; a plain literal would end the string at the first
    // "\0".
    static const std::vector<Base64Sample> samples{
        {"empty", "", ""},
        {"one byte", "Zg==", "f"},
        {"two bytes", "Zm8=", "fo"},
        {"three bytes", "Zm9v", "foo"},
        {"four bytes", "Zm9vYg==", "foob"},
        {"five bytes", "Zm9vYmE=", "fooba"},
        {"six bytes", "Zm9vYmFy", "foobar"},
        {"zero bytes", "AAAA", "\0\0\0"s},
        {"the last two letters of the alphabet", "+/+/", "\xfb\xff\xbf"},
        {"bytes outside ASCII", "AP8Q", "\x00\xff\x10"s},
    };
    return samples;
}

} // namespace navorel
