#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

using DefaultsDate = std::chrono::system_clock::time_point;
using DefaultsData = std::vector<std::uint8_t>;

// A user-defaults domain: values under text keys that keep their kind (text,
// number, Boolean, date, data, dictionary, array). Values travel as JSON;
// dates and data, which JSON lacks, are tagged objects ({"$date": seconds
// since 1970} and {"$data": base64}) so that a date never reads back as a
// number nor data as text.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<nlohmann::json> object(std::string_view key) const = 0;
    virtual void set(std::string_view key, nlohmann::json value) = 0;
    virtual void remove(std::string_view key) = 0;
    virtual std::vector<std::string> keys() const = 0;

    // Typed reads answer none when the key is missing or holds another kind.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<DefaultsDate> date(std::string_view key) const;
    std::optional<DefaultsData> data(std::string_view key) const;

    void setDate(std::string_view key, DefaultsDate value) { set(key, encodeDate(value)); }
    void setData(std::string_view key, const DefaultsData& value) { set(key, encodeData(value)); }

    static nlohmann::json encodeDate(DefaultsDate value);
    static std::optional<DefaultsDate> decodeDate(const nlohmann::json& value);
    static nlohmann::json encodeData(const DefaultsData& value);
    static std::optional<DefaultsData> decodeData(const nlohmann::json& value);
};

// In-memory defaults for tests.
class FakeUserDefaults final : public UserDefaults {
public:
    std::optional<nlohmann::json> object(std::string_view key) const override;
    void set(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;
    std::vector<std::string> keys() const override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json, std::less<>> values_;
};

// The file-backed defaults of one domain (see LiveUserDefaults.cpp).
std::shared_ptr<UserDefaults> makeLiveUserDefaults(const std::string& domain);

// The application's standard defaults.
struct UserDefaultsKey {
    using Value = std::shared_ptr<UserDefaults>;
    static Value liveValue();
    static Value testValue() { return std::make_shared<FakeUserDefaults>(); }
};

} // namespace navorel
