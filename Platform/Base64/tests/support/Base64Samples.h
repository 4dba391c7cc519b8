#pragma once

#include <string>
#include <vector>

namespace navorel {

struct Base64Sample {
    std::string label;
    std::string text;
    std::string bytes;  // what a well-formed text decodes to
};

// Texts that a strict base64 decoder must refuse, each for its own reason.
const std::vector<Base64Sample>& malformedBase64Samples();

// Well-formed texts and their bytes: RFC 4648's test vectors, every padding
// length and bytes outside ASCII.
const std::vector<Base64Sample>& wellFormedBase64Samples();

} // namespace navorel
