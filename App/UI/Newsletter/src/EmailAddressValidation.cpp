/*
 * Checks text as one e-mail address by splitting it at its single "@" and testing the two halves
 * separately: the local part as dot-separated atoms of allowed characters, the domain as
 * dot-separated labels with a letters-only top level. split keeps empty pieces, so a leading,
 * trailing or doubled dot becomes an empty atom or label and fails. A quoted local part or a
 * bracketed domain never passes, because '"' and '[' are in neither character set.
 */
#include "Newsletter/EmailAddressValidation.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace navorel {

namespace {

bool isASCIIAlphanumeric(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Bytes of non-ASCII characters pass: addresses may carry letters of any
// script, and a malformed sequence never reaches here as a text field's text.
bool isNonASCII(unsigned char c) { return c >= 0x80; }

bool isLocalPartCharacter(unsigned char c) {
    static constexpr std::string_view specials = "!#$%&'*+/=?^_`{|}~-";
    return isASCIIAlphanumeric(c) || isNonASCII(c) || specials.find(static_cast<char>(c)) != std::string_view::npos;
}

// Always returns at least one piece: "a..b" gives "a", "", "b", and "" gives a single empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool isValidLocalPart(std::string_view local) {
    for (const auto atom : split(local, '.')) {
        if (atom.empty()) return false;
        if (!std::all_of(atom.begin(), atom.end(), [](char c) { return isLocalPartCharacter(static_cast<unsigned char>(c)); }))
            return false;
    }
    return true;
}

bool isValidDomain(std::string_view domain) {
    const auto labels = split(domain, '.');
    // "example" is a single label and fails here, so a bare host name is never accepted as a
    // domain.
    if (labels.size() < 2) return false;
    for (const auto label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        const bool allowed = std::all_of(label.begin(), label.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return isASCIIAlphanumeric(byte) || isNonASCII(byte) || c == '-';
        });
        if (!allowed) return false;
    }
    const auto topLevel = labels.back();
    // The top level needs two or more letters or non-ASCII bytes, so both "c" and "123" fail.
    return topLevel.size() >= 2 && std::all_of(topLevel.begin(), topLevel.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return (isASCIIAlphanumeric(byte) && !(c >= '0' && c <= '9')) || isNonASCII(byte);
           });
}

} // namespace

bool isValidEmailAddress(std::string_view text) {
    const auto at = text.find('@');
    // Exactly one "@" is allowed: "jane@@example.com" finds a second one and fails before either
    // half is checked.
    if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
    return isValidLocalPart(text.substr(0, at)) && isValidDomain(text.substr(at + 1));
}

} // namespace navorel
