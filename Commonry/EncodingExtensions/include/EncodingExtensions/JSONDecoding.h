#pragma once

#include "EncodingExtensions/DecodeError.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navorel {

// Strict JSON decoding, the one way the system turns JSON values into typed
// values.
//
// A type decodes only from the JSON kind it is, never by conversion: a text
// only from a string, a Boolean only from true or false, an integer only from
// an integral number that fits, a floating-point number from any number, an
// optional from null (none) or from what its wrapped type decodes from, a list
// from an array, a dictionary from an object. Top-level fragments decode like
// any other value.
//
// Records take part with a static member
//
//     static std::expected<Record, DecodeError> fromJSON(const nlohmann::json& value);
//
// written with decodeRequired / decodeIfPresent, so that a missing key or a
// value of another kind fails and names its path:
//
//     static std::expected<Tab, DecodeError> fromJSON(const nlohmann::json& v) {
//         auto title = decodeRequired<std::string>(v, "title");
//         if (!title) return std::unexpected(title.error());
//         ...
//     }
template <class T>
concept JSONDecodableRecord = requires(const nlohmann::json& json) {
    { T::fromJSON(json) } -> std::same_as<std::expected<T, DecodeError>>;
};

namespace decoding_detail {
DecodeError mismatch(std::string_view expected, const nlohmann::json& value);
DecodeError numberDoesNotFit(const nlohmann::json& value);
} // namespace decoding_detail

template <class T>
struct JSONValueDecoder;

template <class T>
std::expected<T, DecodeError> decodeJSONValue(const nlohmann::json& value) {
    return JSONValueDecoder<T>::decode(value);
}

// Any JSON value, as it stands.
template <>
struct JSONValueDecoder<nlohmann::json> {
    static std::expected<nlohmann::json, DecodeError> decode(const nlohmann::json& value) { return value; }
};

template <>
struct JSONValueDecoder<std::string> {
    static std::expected<std::string, DecodeError> decode(const nlohmann::json& value) {
        if (!value.is_string()) return std::unexpected(decoding_detail::mismatch("a string", value));
        return value.get<std::string>();
    }
};

template <>
struct JSONValueDecoder<bool> {
    static std::expected<bool, DecodeError> decode(const nlohmann::json& value) {
        if (!value.is_boolean()) return std::unexpected(decoding_detail::mismatch("a Boolean", value));
        return value.get<bool>();
    }
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct JSONValueDecoder<T> {
    static std::expected<T, DecodeError> decode(const nlohmann::json& value) {
        if (!value.is_number_integer()) return std::unexpected(decoding_detail::mismatch("an integer", value));
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (!std::in_range<T>(number)) return std::unexpected(decoding_detail::numberDoesNotFit(value));
            return static_cast<T>(number);
        }
        const auto number = value.get<std::int64_t>();
        if (!std::in_range<T>(number)) return std::unexpected(decoding_detail::numberDoesNotFit(value));
        return static_cast<T>(number);
    }
};

template <std::floating_point T>
struct JSONValueDecoder<T> {
    static std::expected<T, DecodeError> decode(const nlohmann::json& value) {
        if (!value.is_number()) return std::unexpected(decoding_detail::mismatch("a number", value));
        return value.get<T>();
    }
};

template <JSONDecodableRecord T>
struct JSONValueDecoder<T> {
    static std::expected<T, DecodeError> decode(const nlohmann::json& value) { return T::fromJSON(value); }
};

template <class T>
struct JSONValueDecoder<std::optional<T>> {
    static std::expected<std::optional<T>, DecodeError> decode(const nlohmann::json& value) {
        if (value.is_null()) return std::optional<T>();
        auto decoded = decodeJSONValue<T>(value);
        if (!decoded) return std::unexpected(std::move(decoded.error()));
        return std::optional<T>(std::move(*decoded));
    }
};

template <class T>
struct JSONValueDecoder<std::vector<T>> {
    static std::expected<std::vector<T>, DecodeError> decode(const nlohmann::json& value) {
        if (!value.is_array()) return std::unexpected(decoding_detail::mismatch("an array", value));
        std::vector<T> out;
        out.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto element = decodeJSONValue<T>(value[i]);
            if (!element) return std::unexpected(element.error().nestedIn("[" + std::to_string(i) + "]"));
            out.push_back(std::move(*element));
        }
        return out;
    }
};

template <class T>
struct JSONValueDecoder<std::map<std::string, T>> {
    static std::expected<std::map<std::string, T>, DecodeError> decode(const nlohmann::json& value) {
        if (!value.is_object()) return std::unexpected(decoding_detail::mismatch("an object", value));
        std::map<std::string, T> out;
        for (const auto& [key, member] : value.items()) {
            auto element = decodeJSONValue<T>(member);
            if (!element) return std::unexpected(element.error().nestedIn(key));
            out.emplace(key, std::move(*element));
        }
        return out;
    }
};

// Fails unless `object` is a JSON object.
std::expected<void, DecodeError> requireObject(const nlohmann::json& object);

// A member that must be present and not null.
template <class T>
std::expected<T, DecodeError> decodeRequired(const nlohmann::json& object, std::string_view key) {
    if (auto isObject = requireObject(object); !isObject) return std::unexpected(isObject.error());
    auto it = object.find(key);
    if (it == object.end())
        return std::unexpected(DecodeError{DecodeError::Kind::keyNotFound, std::string(key), "the key is missing"});
    if (it->is_null())
        return std::unexpected(DecodeError{DecodeError::Kind::valueNotFound, std::string(key), "the value is null"});
    auto value = decodeJSONValue<T>(*it);
    if (!value) return std::unexpected(value.error().nestedIn(std::string(key)));
    return value;
}

// A member that may be missing or null (none), but fails when present with
// another kind.
template <class T>
std::expected<std::optional<T>, DecodeError> decodeIfPresent(const nlohmann::json& object, std::string_view key) {
    if (auto isObject = requireObject(object); !isObject) return std::unexpected(isObject.error());
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<T>();
    auto value = decodeJSONValue<T>(*it);
    if (!value) return std::unexpected(value.error().nestedIn(std::string(key)));
    return std::optional<T>(std::move(*value));
}

// A member read leniently: any trouble (missing, null, another kind) gives
// `defaultValue`, and the reason is dropped.
template <class T>
T decode(const nlohmann::json& object, std::string_view key, T defaultValue) {
    auto value = decodeIfPresent<T>(object, key);
    if (!value || !*value) return defaultValue;
    return std::move(**value);
}

} // namespace navorel
