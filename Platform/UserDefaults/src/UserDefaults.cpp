/*
 * Implements the typed reads and the tagged date and data encodings on top of the four virtual
 * methods, so they behave alike for every store. The file also holds the in-memory store, whose
 * map is guarded by one mutex, and the live store for the application's bundle identifier. Each
 * typed read fetches the raw JSON with object(), then answers none when the kind does not match
 * rather than converting it.
 */
#include "UserDefaults/UserDefaults.h"

#include "Base64/Base64.h"

namespace navorel {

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

// Accepts integers as well as floating-point numbers, so a stored 42 reads as 42.0.
std::optional<double> UserDefaults::number(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

// Accepts only numbers stored as integers, so a stored 3.0 reads as none even though its value is
// whole.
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

// Counts whole microseconds, then turns them into seconds as a double. For example 1'700'000'000 s
// plus 5 µs becomes 1700000000.000005.
nlohmann::json UserDefaults::encodeDate(DefaultsDate value) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(value.time_since_epoch()).count();
    return nlohmann::json{{"$date", static_cast<double>(micros) / 1e6}};
}

std::optional<DefaultsDate> UserDefaults::decodeDate(const nlohmann::json& value) {
    // Requires an object with exactly one member, "$date", holding a number. A plain number or an
    // object with extra keys reads as none.
    if (!value.is_object() || value.size() != 1 || !value.contains("$date") || !value["$date"].is_number()) return std::nullopt;
    const double seconds = value["$date"].get<double>();
    // Stored with microsecond precision; round so a stored date reads back equal.
    return DefaultsDate(std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
}

// Reinterprets the byte vector as characters without copying, so base64 can encode raw bytes such
// as 0 and 255.
nlohmann::json UserDefaults::encodeData(const DefaultsData& value) {
    const std::string_view bytes(reinterpret_cast<const char*>(value.data()), value.size());
    return nlohmann::json{{"$data", base64Encoded(bytes)}};
}

std::optional<DefaultsData> UserDefaults::decodeData(const nlohmann::json& value) {
    // Needs an object whose only member is a string under "$data". Text that is not valid base64
    // also reads as none.
    if (!value.is_object() || value.size() != 1 || !value.contains("$data") || !value["$data"].is_string()) return std::nullopt;
    auto bytes = base64Decoded(value["$data"].get<std::string>());
    if (!bytes) return std::nullopt;
    return DefaultsData(bytes->begin(), bytes->end());
}

// The map's std::less<> comparator lets this string_view look up the map without building a
// std::string.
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

// The domain name comes from a compile-time definition.
UserDefaultsKey::Value UserDefaultsKey::liveValue() { return makeLiveUserDefaults(NAVOREL_BUNDLE_IDENTIFIER); }

} // namespace navorel
