#include "UnicodeText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace navorel::allykit {

namespace {
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}
} // namespace

std::string canonical(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString normalized = nfc->normalize(unicode(text), status);
    return U_FAILURE(status) ? std::string(text) : toUTF8(normalized);
}

std::u16string utf16(std::string_view text) {
    const icu::UnicodeString string = unicode(text);
    return std::u16string(string.getBuffer(), static_cast<std::size_t>(string.length()));
}

std::string utf8(std::u16string_view text) {
    return toUTF8(icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace navorel::allykit
