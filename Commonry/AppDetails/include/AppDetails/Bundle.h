#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// What the application details read of a bundle: its identifier and its
// information dictionary ("CFBundleName", "CFBundleShortVersionString",
// "CFBundleVersion"), whose values may be of any kind.
class BundleInfoProviding {
public:
    virtual ~BundleInfoProviding() = default;
    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual std::optional<nlohmann::json> object(std::string_view infoDictionaryKey) const = 0;
};

// A bundle with files: its resources and its executable.
class Bundle : public BundleInfoProviding {
public:
    // The path of an existing resource file; `name` carries its extension.
    virtual std::optional<std::filesystem::path> pathForResource(std::string_view name) const = 0;
    virtual std::optional<std::filesystem::path> executablePath() const = 0;
};

// The running application. Its identity and version are fixed at build time;
// the executable is the process's own, and resources lie in "Resources" next
// to the executable (build tree) or in "../share/navorel" (installed).
class LiveBundle final : public Bundle {
public:
    static const LiveBundle& main();

    std::optional<std::string> bundleIdentifier() const override;
    std::optional<nlohmann::json> object(std::string_view infoDictionaryKey) const override;
    std::optional<std::filesystem::path> pathForResource(std::string_view name) const override;
    std::optional<std::filesystem::path> executablePath() const override;
};

// A bundle made up by a test.
class FakeBundle final : public Bundle {
public:
    std::optional<std::string> identifier;
    nlohmann::json infoDictionary = nlohmann::json::object();
    std::map<std::string, std::filesystem::path, std::less<>> resources;
    std::optional<std::filesystem::path> executable;

    std::optional<std::string> bundleIdentifier() const override { return identifier; }
    std::optional<nlohmann::json> object(std::string_view infoDictionaryKey) const override;
    std::optional<std::filesystem::path> pathForResource(std::string_view name) const override;
    std::optional<std::filesystem::path> executablePath() const override { return executable; }
};

} // namespace navorel
