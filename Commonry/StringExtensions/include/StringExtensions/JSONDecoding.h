#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navorel {

// Why a JSON value did not decode into the requested type, and where.
struct JSONDecodingError {
    std::string message;
    // Object keys and "Index n" array positions, from the top down.
    std::vector<std::string> codingPath;

    std::string description() const;
    // The same failure seen from one level further up.
    JSONDecodingError within(std::string component) &&;
};

template <class T>
using JSONDecoded = std::expected<T, JSONDecodingError>;

// Strict JSON decoding, the one way the system turns JSON into typed values.
//
// A type decodes only from the JSON kind it is: a text only from a string, a
// Boolean only from true or false, an integer only from an integral number
// that fits, a floating-point number from any number, an optional from null
// (none) or from what its wrapped type decodes from, a list from an array, a
// dictionary from an object. Top-level fragments decode like any other value.
//
// Records opt in with a static member
//
//     static JSONDecoded<Record> fromJSON(const nlohmann::json& value);
//
// written with decodeField / decodeOptionalField, so that a missing key or a
// value of another kind fails and names its path:
//
//     static JSONDecoded<Tab> fromJSON(const nlohmann::json& v) {
//         auto title = decodeField<std::string>(v, "title");
//         if (!title) return std::unexpected(title.error());
//         ...
//     }
//
// Types that cannot carry a member (enumerations, foreign types) specialise
// JSONDecoding<T> with the same static `decode`.
template <class T>
struct JSONDecoding;

template <class T>
concept JSONDecodable = requires(const nlohmann::json& value) {
    { JSONDecoding<T>::decode(value) } -> std::same_as<JSONDecoded<T>>;
};

template <JSONDecodable T>
JSONDecoded<T> decodeJSON(const nlohmann::json& value) {
    return JSONDecoding<T>::decode(value);
}

namespace detail {
JSONDecodingError jsonKindMismatch(std::string_view expected, const nlohmann::json& found);
JSONDecodingError jsonMissingKey(std::string_view key);
} // namespace detail

// A required member: fails when `object` is not an object, lacks the key, or
// the member does not decode (null included).
template <JSONDecodable T>
JSONDecoded<T> decodeField(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return std::unexpected(detail::jsonKindMismatch("an object", object));
    auto member = object.find(std::string(key));
    if (member == object.end()) return std::unexpected(detail::jsonMissingKey(key));
    auto decoded = decodeJSON<T>(*member);
    if (!decoded) return std::unexpected(std::move(decoded.error()).within(std::string(key)));
    return decoded;
}

// An optional member: a missing key or null gives none; any other value must decode.
template <JSONDecodable T>
JSONDecoded<std::optional<T>> decodeOptionalField(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return std::unexpected(detail::jsonKindMismatch("an object", object));
    auto member = object.find(std::string(key));
    if (member == object.end() || member->is_null()) return std::optional<T>();
    auto decoded = decodeJSON<T>(*member);
    if (!decoded) return std::unexpected(std::move(decoded.error()).within(std::string(key)));
    return std::optional<T>(std::move(*decoded));
}

template <class T>
    requires requires(const nlohmann::json& value) {
        { T::fromJSON(value) } -> std::same_as<JSONDecoded<T>>;
    }
struct JSONDecoding<T> {
    static JSONDecoded<T> decode(const nlohmann::json& value) { return T::fromJSON(value); }
};

// Any JSON value, as it stands.
template <>
struct JSONDecoding<nlohmann::json> {
    static JSONDecoded<nlohmann::json> decode(const nlohmann::json& value) { return value; }
};

template <>
struct JSONDecoding<std::string> {
    static JSONDecoded<std::string> decode(const nlohmann::json& value) {
        if (!value.is_string()) return std::unexpected(detail::jsonKindMismatch("a string", value));
        return value.get<std::string>();
    }
};

template <>
struct JSONDecoding<bool> {
    static JSONDecoded<bool> decode(const nlohmann::json& value) {
        if (!value.is_boolean()) return std::unexpected(detail::jsonKindMismatch("a Boolean", value));
        return value.get<bool>();
    }
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct JSONDecoding<T> {
    static JSONDecoded<T> decode(const nlohmann::json& value) {
        if (!value.is_number_integer()) return std::unexpected(detail::jsonKindMismatch("an integer", value));
        bool fits = false;
        if (value.is_number_unsigned()) {
            fits = std::in_range<T>(value.get<std::uint64_t>());
        } else {
            fits = std::in_range<T>(value.get<std::int64_t>());
        }
        if (!fits) return std::unexpected(JSONDecodingError{"The number " + value.dump() + " does not fit the integer type."});
        return value.is_number_unsigned() ? static_cast<T>(value.get<std::uint64_t>())
                                          : static_cast<T>(value.get<std::int64_t>());
    }
};

template <std::floating_point T>
struct JSONDecoding<T> {
    static JSONDecoded<T> decode(const nlohmann::json& value) {
        if (!value.is_number()) return std::unexpected(detail::jsonKindMismatch("a number", value));
        return value.get<T>();
    }
};

template <JSONDecodable T>
struct JSONDecoding<std::optional<T>> {
    static JSONDecoded<std::optional<T>> decode(const nlohmann::json& value) {
        if (value.is_null()) return std::optional<T>();
        auto decoded = decodeJSON<T>(value);
        if (!decoded) return std::unexpected(std::move(decoded.error()));
        return std::optional<T>(std::move(*decoded));
    }
};

template <JSONDecodable T>
struct JSONDecoding<std::vector<T>> {
    static JSONDecoded<std::vector<T>> decode(const nlohmann::json& value) {
        if (!value.is_array()) return std::unexpected(detail::jsonKindMismatch("an array", value));
        std::vector<T> elements;
        elements.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto element = decodeJSON<T>(value[i]);
            if (!element) return std::unexpected(std::move(element.error()).within("Index " + std::to_string(i)));
            elements.push_back(std::move(*element));
        }
        return elements;
    }
};

template <JSONDecodable T>
struct JSONDecoding<std::map<std::string, T>> {
    static JSONDecoded<std::map<std::string, T>> decode(const nlohmann::json& value) {
        if (!value.is_object()) return std::unexpected(detail::jsonKindMismatch("an object", value));
        std::map<std::string, T> members;
        for (const auto& [key, member] : value.items()) {
            auto decoded = decodeJSON<T>(member);
            if (!decoded) return std::unexpected(std::move(decoded.error()).within(key));
            members.emplace(key, std::move(*decoded));
        }
        return members;
    }
};

} // namespace navorel
