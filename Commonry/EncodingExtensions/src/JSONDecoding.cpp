/*
 * Builds the text and coding path of decoding failures, and the shared type-mismatch and
 * out-of-range errors that the decoders in JSONDecoding.h return. A failure starts with an empty
 * path. An enclosing decoder can wrap it with nestedIn, which puts its own key or index in front,
 * so the path grows outward from the failing value.
 */
#include "EncodingExtensions/JSONDecoding.h"

namespace navorel {

std::string DecodeError::description() const {
    std::string kindText;
    switch (kind) {
    case Kind::keyNotFound: kindText = "key not found"; break;
    case Kind::valueNotFound: kindText = "value not found"; break;
    case Kind::typeMismatch: kindText = "type mismatch"; break;
    case Kind::dataCorrupted: kindText = "data corrupted"; break;
    }
    // With an empty path the text reads "key not found: …"; with the path "[1].title" it reads
    // "key not found at [1].title: …".
    return codingPath.empty() ? kindText + ": " + message : kindText + " at " + codingPath + ": " + message;
}

// An index component joins without a dot. So "title" nested in "[1]" gives "[1].title", and that
// nested in "tabs" gives "tabs[1].title".
DecodeError DecodeError::nestedIn(const std::string& component) const {
    DecodeError outer = *this;
    if (codingPath.empty()) outer.codingPath = component;
    else if (codingPath.front() == '[') outer.codingPath = component + codingPath;
    else outer.codingPath = component + "." + codingPath;
    return outer;
}

namespace {

// Integers are tested before numbers in general, so 7 reads "an integer" and 1.5 reads "a number".
std::string kindName(const nlohmann::json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a Boolean";
    if (value.is_number_integer()) return "an integer";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "binary data";
}

} // namespace

namespace decoding_detail {

DecodeError mismatch(std::string_view expected, const nlohmann::json& value) {
    return DecodeError{DecodeError::Kind::typeMismatch, {}, "expected " + std::string(expected) + ", found " + kindName(value)};
}

// This is reported as corrupted data rather than a type mismatch, because the value is an integer
// that is only out of range for the target type.
DecodeError numberDoesNotFit(const nlohmann::json& value) {
    return DecodeError{DecodeError::Kind::dataCorrupted, {}, "the number " + value.dump() + " does not fit the integer type"};
}

} // namespace decoding_detail

std::expected<void, DecodeError> requireObject(const nlohmann::json& object) {
    if (!object.is_object()) return std::unexpected(decoding_detail::mismatch("an object", object));
    return {};
}

} // namespace navorel
