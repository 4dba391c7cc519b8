#pragma once

#include "EncodingExtensions/DecodeError.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Strict decoding: a value decodes only from its own JSON kind (a text from a
// string, a Boolean from true/false, an integer from an integral number that
// fits), never by conversion. Records take part through
//   static std::expected<T, DecodeError> fromJSON(const nlohmann::json&);
template <class T>
concept JSONDecodableRecord = requires(const nlohmann::json& json) {
    { T::fromJSON(json) } -> std::same_as<std::expected<T, DecodeError>>;
};

namespace decoding_detail {
std::string kindName(const nlohmann::json& value);
DecodeError mismatch(std::string_view expected, const nlohmann::json& value);
} // namespace decoding_detail

template <class T>
struct JSONValueDecoder;

template <class T>
std::expected<T, DecodeError> decodeJSONValue(const nlohmann::json& value) {
    return JSONValueDecoder<T>::decode(value);
}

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

template <>
struct JSONValueDecoder<std::int64_t> {
    static std::expected<std::int64_t, DecodeError> decode(const nlohmann::json& value) {
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::unexpected(DecodeError{DecodeError::Kind::dataCorrupted, {},
                                                   "the number " + value.dump() + " does not fit a 64-bit integer"});
            return static_cast<std::int64_t>(value.get<std::uint64_t>());
        }
        if (!value.is_number_integer()) return std::unexpected(decoding_detail::mismatch("an integer", value));
        return value.get<std::int64_t>();
    }
};

template <>
struct JSONValueDecoder<double> {
    static std::expected<double, DecodeError> decode(const nlohmann::json& value) {
        if (!value.is_number()) return std::unexpected(decoding_detail::mismatch("a number", value));
        return value.get<double>();
    }
};

template <JSONDecodableRecord T>
struct JSONValueDecoder<T> {
    static std::expected<T, DecodeError> decode(const nlohmann::json& value) { return T::fromJSON(value); }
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
