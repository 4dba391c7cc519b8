/*
 * Maps the presentation-style and launch-context enums to and from fixed raw strings, encodes and
 * decodes them as JSON strings, and locates the bundled changelog file. Both directions read the
 * same tables, so each listed member round-trips to its raw string.
 */
#include "Vestibar/VestibarConfiguration.h"

#include <array>
#include <system_error>
#include <utility>

namespace navorel {

namespace {
constexpr std::array<std::pair<ApplicationPresentationStyle, std::string_view>, 3> presentationStyles{{
    {ApplicationPresentationStyle::standardWindow, "standardWindow"},
    {ApplicationPresentationStyle::menuBar, "menuBar"},
    {ApplicationPresentationStyle::mostlyHeadless, "mostlyHeadless"},
}};

constexpr std::array<std::pair<LaunchContext, std::string_view>, 3> launchContexts{{
    {LaunchContext::userInitiated, "userInitiated"},
    {LaunchContext::backgroundAutomation, "backgroundAutomation"},
    {LaunchContext::restored, "restored"},
}};

// A member missing from the table yields an empty view, which encodeJSON would write as an empty
// string.
template <class E, std::size_t N>
std::string_view rawValueIn(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [member, raw] : table)
        if (member == value) return raw;
    return {};
}

// Matching is exact and case-sensitive, so "MenuBar" does not match menuBar.
template <class E, std::size_t N>
std::optional<E> memberIn(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view raw) {
    for (const auto& [member, text] : table)
        if (text == raw) return member;
    return std::nullopt;
}

template <class E>
std::expected<E, DecodeError> decodeRawText(const nlohmann::json& value) {
    auto raw = decodeJSONValue<std::string>(value);
    if (!raw) return std::unexpected(raw.error());
    auto member = fromRawValue<E>(*raw);
    // A string naming no member, such as "sidebar", fails as dataCorrupted with the text quoted in
    // the message. A non-string value has already failed above with the string decoder's error.
    if (!member) return std::unexpected(DecodeError{DecodeError::Kind::dataCorrupted, {}, "\"" + *raw + "\" names no case"});
    return *member;
}
} // namespace

std::string_view rawValue(ApplicationPresentationStyle style) { return rawValueIn(presentationStyles, style); }
std::string_view rawValue(LaunchContext context) { return rawValueIn(launchContexts, context); }

template <>
std::optional<ApplicationPresentationStyle> fromRawValue(std::string_view raw) {
    return memberIn(presentationStyles, raw);
}

template <>
std::optional<LaunchContext> fromRawValue(std::string_view raw) {
    return memberIn(launchContexts, raw);
}

nlohmann::json encodeJSON(ApplicationPresentationStyle style) { return std::string(rawValue(style)); }
nlohmann::json encodeJSON(LaunchContext context) { return std::string(rawValue(context)); }

std::expected<ApplicationPresentationStyle, DecodeError>
JSONValueDecoder<ApplicationPresentationStyle>::decode(const nlohmann::json& value) {
    return decodeRawText<ApplicationPresentationStyle>(value);
}

std::expected<LaunchContext, DecodeError> JSONValueDecoder<LaunchContext>::decode(const nlohmann::json& value) {
    return decodeRawText<LaunchContext>(value);
}

std::optional<std::filesystem::path> changelogDocumentURL(const std::filesystem::path& resourceFolder) {
    auto url = resourceFolder / "Changelog-Production.md";
    std::error_code error;
    // The error_code overload does not throw. A missing folder, an access error or a directory at
    // that path all give std::nullopt.
    if (!std::filesystem::is_regular_file(url, error)) return std::nullopt;
    return url;
}

} // namespace navorel
