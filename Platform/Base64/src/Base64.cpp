#include "Base64/Base64.h"

#include <openssl/evp.h>

#include <climits>

namespace navorel {

std::string base64Encoded(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return out;
}

std::optional<std::string> base64Decoded(std::string_view text) {
    if (text.size() % 4 != 0 || text.size() > INT_MAX) return std::nullopt;
    std::string bytes(text.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    // OpenSSL's block decoder is lenient: it skips white space at either end,
    // reads "=" anywhere as a zero letter and keeps whatever the padding
    // leaves over. It answers padded bytes as zeros, which go first.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    if (written < 0 || static_cast<std::size_t>(written) < padding) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(written) - padding);
    // Then only the one spelling of these bytes passes, which refuses every
    // leniency above at once.
    if (base64Encoded(bytes) != text) return std::nullopt;
    return bytes;
}

} // namespace navorel
