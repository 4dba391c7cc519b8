/*
 * Compares and hashes releases by their NFC-normalized text, so strings that differ only in
 * Unicode composition count as equal and hash alike. nfc wraps ICU's normalizer, and the equality,
 * ordering and hash helpers build on it. The std::hash specializations mix each field into a seed,
 * covering the same fields as operator==.
 */
#include "Vestibar/UpdateRelease.h"

#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>


namespace navorel {

namespace {

// Any ICU failure returns the input unchanged, so comparisons then fall back to raw bytes. Text
// that is already normalized is returned as is, without a round trip through UTF-8.
std::string nfc(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status)) return text;
    // isNormalized may leave an error in status, so status is reset before normalize uses it.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = normalizer->normalize(source, status);
    if (U_FAILURE(status)) return text;
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

template <class T>
bool optionalEqual(const std::optional<T>& a, const std::optional<T>& b, bool (*equal)(const T&, const T&)) {
    // Two empty optionals are equal, and one empty with one set are not.
    if (a.has_value() != b.has_value()) return false;
    return !a || equal(*a, *b);
}

bool textEqual(const std::string& a, const std::string& b) { return canonicallyEqual(a, b); }

void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

template <class T, class Hash>
void combineOptional(std::size_t& seed, const std::optional<T>& value, Hash hash) {
    // The presence flag is mixed in first, so an empty optional and one whose value hashes to zero
    // leave different seeds.
    combine(seed, value.has_value());
    if (value) combine(seed, hash(*value));
}

} // namespace

// Byte-identical strings skip normalization entirely.
bool canonicallyEqual(const std::string& a, const std::string& b) { return a == b || nfc(a) == nfc(b); }

// UTF-8 byte order is scalar-value order.
bool canonicallyLess(const std::string& a, const std::string& b) { return nfc(a) < nfc(b); }

// Hashing the NFC form keeps the hash consistent with canonicallyEqual.
std::size_t canonicalHash(const std::string& text) { return std::hash<std::string>{}(nfc(text)); }

bool UpdateRelease::ReleaseNotes::Embedded::operator==(const Embedded& other) const {
    return canonicallyEqual(content, other.content) && optionalEqual(format, other.format, textEqual);
}

bool UpdateRelease::operator==(const UpdateRelease& other) const {
    return id == other.id && canonicallyEqual(version, other.version) &&
           canonicallyEqual(displayVersion, other.displayVersion) && publicationDate == other.publicationDate &&
           releaseNotes == other.releaseNotes && isCritical == other.isCritical &&
           isInformationOnly == other.isInformationOnly && optionalEqual(channel, other.channel, textEqual) &&
           optionalEqual(minimumSystemVersion, other.minimumSystemVersion, textEqual) &&
           optionalEqual(maximumSystemVersion, other.maximumSystemVersion, textEqual) &&
           isCompatible == other.isCompatible;
}

nlohmann::json encodeJSON(const UpdateRelease::ID& id) { return id.rawValue; }

// A non-string JSON value fails with the string decoder's error.
std::expected<UpdateRelease::ID, DecodeError> JSONValueDecoder<UpdateRelease::ID>::decode(const nlohmann::json& value) {
    auto raw = decodeJSONValue<std::string>(value);
    if (!raw) return std::unexpected(raw.error());
    return UpdateRelease::ID{std::move(*raw)};
}

} // namespace navorel

std::size_t std::hash<navorel::UpdateRelease::ReleaseNotes>::operator()(
    const navorel::UpdateRelease::ReleaseNotes& notes) const noexcept {
    using Notes = navorel::UpdateRelease::ReleaseNotes;
    // Seeding with the variant index keeps Embedded and Remote notes apart. The Remote url is
    // hashed by its raw bytes, without normalization.
    std::size_t seed = notes.value.index();
    if (auto embedded = std::get_if<Notes::Embedded>(&notes.value)) {
        navorel::combine(seed, navorel::canonicalHash(embedded->content));
        navorel::combineOptional(seed, embedded->format, navorel::canonicalHash);
    } else {
        navorel::combine(seed, std::hash<std::string>{}(std::get<Notes::Remote>(notes.value).url));
    }
    return seed;
}

std::size_t std::hash<navorel::UpdateRelease>::operator()(const navorel::UpdateRelease& release) const noexcept {
    using navorel::canonicalHash;
    std::size_t seed = 0;
    navorel::combine(seed, canonicalHash(release.id.rawValue));
    navorel::combine(seed, canonicalHash(release.version));
    navorel::combine(seed, canonicalHash(release.displayVersion));
    navorel::combineOptional(seed, release.publicationDate,
                             [](navorel::VestibarDate date) { return std::hash<long long>{}(date.time_since_epoch().count()); });
    navorel::combineOptional(seed, release.releaseNotes, std::hash<navorel::UpdateRelease::ReleaseNotes>{});
    navorel::combine(seed, release.isCritical);
    navorel::combine(seed, release.isInformationOnly);
    navorel::combineOptional(seed, release.channel, canonicalHash);
    navorel::combineOptional(seed, release.minimumSystemVersion, canonicalHash);
    navorel::combineOptional(seed, release.maximumSystemVersion, canonicalHash);
    navorel::combine(seed, release.isCompatible);
    return seed;
}
