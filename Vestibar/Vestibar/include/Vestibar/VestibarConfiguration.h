#pragma once

#include "EncodingExtensions/JSONDecoding.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

struct AppIdentity {
    std::string name;
    std::string bundleIdentifier;
    std::string displayVersion; // the short version shown to people
    std::string buildVersion;   // the build number

    bool operator==(const AppIdentity&) const = default;
};

enum class DistributionTrack { production, development };

enum class ApplicationPresentationStyle { standardWindow, menuBar, mostlyHeadless };

// How the application was launched; passed again at every start-up.
enum class LaunchContext { userInitiated, backgroundAutomation, restored };

std::string_view rawValue(ApplicationPresentationStyle style);
std::string_view rawValue(LaunchContext context);

// The case whose raw value equals `rawValue` exactly (case-sensitive).
template <class E>
std::optional<E> fromRawValue(std::string_view rawValue);
template <>
std::optional<ApplicationPresentationStyle> fromRawValue(std::string_view rawValue);
template <>
std::optional<LaunchContext> fromRawValue(std::string_view rawValue);

// Both enumerations travel as their raw text, a single JSON string; a text
// that names no case does not decode.
nlohmann::json encodeJSON(ApplicationPresentationStyle style);
nlohmann::json encodeJSON(LaunchContext context);
template <>
struct JSONValueDecoder<ApplicationPresentationStyle> {
    static std::expected<ApplicationPresentationStyle, DecodeError> decode(const nlohmann::json& value);
};
template <>
struct JSONValueDecoder<LaunchContext> {
    static std::expected<LaunchContext, DecodeError> decode(const nlohmann::json& value);
};

struct ChangelogConfiguration {
    // The changelog's Markdown file; none when the application ships none.
    std::optional<std::filesystem::path> documentURL;
    std::string version;
    std::string title;
    std::optional<std::string> fullReleaseNotesURL;
    bool presentsOnRestoredLaunch = false;

    bool operator==(const ChangelogConfiguration&) const = default;
};

struct VestibarConfiguration {
    AppIdentity app;
    DistributionTrack distribution = DistributionTrack::production;
    ApplicationPresentationStyle presentation = ApplicationPresentationStyle::standardWindow;
    // None: the application ships no changelog.
    std::optional<ChangelogConfiguration> changelog;

    bool operator==(const VestibarConfiguration&) const = default;
};

// The shipped changelog among the application's resources: the file
// "Changelog-Production.md" of the resource folder, or none when the folder
// holds no such file.
std::optional<std::filesystem::path> changelogDocumentURL(const std::filesystem::path& resourceFolder);

} // namespace navorel
