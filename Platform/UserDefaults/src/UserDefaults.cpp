#include "UserDefaults/UserDefaults.h"

#include <array>

namespace navorel {

namespace {
constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(const DefaultsData& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = bytes[i] << 16;
        if (i + 1 < bytes.size()) chunk |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        out += base64Alphabet[(chunk >> 18) & 63];
        out += base64Alphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? base64Alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? base64Alphabet[chunk & 63] : '=';
    }
    return out;
}

std::optional<DefaultsData> fromBase64(std::string_view text) {
    std::array<int, 256> value{};
    value.fill(-1);
    for (std::size_t i = 0; i < base64Alphabet.size(); ++i) value[static_cast<unsigned char>(base64Alphabet[i])] = static_cast<int>(i);
    if (text.size() % 4 != 0) return std::nullopt;
    DefaultsData out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            if (i + 2 < text.size()) return std::nullopt;
            continue;
        }
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}
} // namespace

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<double> UserDefaults::number(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<std::int64_t>();
}

std::optional<DefaultsDate> UserDefaults::date(std::string_view key) const {
    auto v = object(key);
    return v ? decodeDate(*v) : std::nullopt;
}

std::optional<DefaultsData> UserDefaults::data(std::string_view key) const {
    auto v = object(key);
    return v ? decodeData(*v) : std::nullopt;
}

nlohmann::json UserDefaults::encodeDate(DefaultsDate value) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(value.time_since_epoch()).count();
    return nlohmann::json{{"$date", static_cast<double>(micros) / 1e6}};
}

std::optional<DefaultsDate> UserDefaults::decodeDate(const nlohmann::json& value) {
    if (!value.is_object() || value.size() != 1 || !value.contains("$date") || !value["$date"].is_number()) return std::nullopt;
    const double seconds = value["$date"].get<double>();
    // Stored with microsecond precision; round so a stored date reads back equal.
    return DefaultsDate(std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
}

nlohmann::json UserDefaults::encodeData(const DefaultsData& value) { return nlohmann::json{{"$data", toBase64(value)}}; }

std::optional<DefaultsData> UserDefaults::decodeData(const nlohmann::json& value) {
    if (!value.is_object() || value.size() != 1 || !value.contains("$data") || !value["$data"].is_string()) return std::nullopt;
    return fromBase64(value["$data"].get<std::string>());
}

std::optional<nlohmann::json> FakeUserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FakeUserDefaults::set(std::string_view key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = std::move(value);
}

void FakeUserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

std::vector<std::string> FakeUserDefaults::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [key, value] : values_) out.push_back(key);
    return out;
}

UserDefaultsKey::Value UserDefaultsKey::liveValue() { return makeLiveUserDefaults(NAVOREL_BUNDLE_IDENTIFIER); }

} // namespace navorel
