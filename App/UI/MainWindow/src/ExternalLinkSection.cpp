#include "MainWindow/ExternalLinkSection.h"

#include "AppDetails/Bundle.h"

#include <fstream>
#include <sstream>

namespace navorel {

namespace {

using Kind = DecodeError::Kind;

std::expected<std::string, DecodeError> requiredString(const nlohmann::json& object, const char* key,
                                                       const std::string& path) {
    if (!object.contains(key)) return std::unexpected(DecodeError{Kind::keyNotFound, path, std::string("no \"") + key + "\""});
    const auto& value = object.at(key);
    if (!value.is_string())
        return std::unexpected(DecodeError{Kind::typeMismatch, path + "." + key, "expected a string"});
    return value.get<std::string>();
}

std::expected<ExternalLink, DecodeError> decodeLink(const nlohmann::json& json, const std::string& path) {
    if (!json.is_object()) return std::unexpected(DecodeError{Kind::typeMismatch, path, "expected an object"});
    auto label = requiredString(json, "label", path);
    if (!label) return std::unexpected(label.error());
    auto url = requiredString(json, "url", path);
    if (!url) return std::unexpected(url.error());
    return ExternalLink{std::move(*label), std::move(*url)};
}

std::expected<ExternalLinkSection, DecodeError> decodeSection(const nlohmann::json& json, const std::string& path) {
    if (!json.is_object()) return std::unexpected(DecodeError{Kind::typeMismatch, path, "expected an object"});
    auto label = requiredString(json, "label", path);
    if (!label) return std::unexpected(label.error());
    if (!json.contains("links")) return std::unexpected(DecodeError{Kind::keyNotFound, path, "no \"links\""});
    const auto& links = json.at("links");
    if (!links.is_array()) return std::unexpected(DecodeError{Kind::typeMismatch, path + ".links", "expected an array"});
    ExternalLinkSection section{std::move(*label), {}};
    for (std::size_t i = 0; i < links.size(); ++i) {
        auto link = decodeLink(links[i], path + ".links[" + std::to_string(i) + "]");
        if (!link) return std::unexpected(link.error());
        section.links.push_back(std::move(*link));
    }
    return section;
}

} // namespace

std::expected<std::vector<ExternalLinkSection>, DecodeError> decodeLinkSections(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::unexpected(DecodeError{Kind::dataCorrupted, "", "not valid JSON"});
    if (!json.is_array()) return std::unexpected(DecodeError{Kind::typeMismatch, "", "expected an array"});
    std::vector<ExternalLinkSection> sections;
    for (std::size_t i = 0; i < json.size(); ++i) {
        auto section = decodeSection(json[i], "[" + std::to_string(i) + "]");
        if (!section) return std::unexpected(section.error());
        sections.push_back(std::move(*section));
    }
    return sections;
}

std::vector<ExternalLinkSection> loadLinkSections(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return {};
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad()) return {};
    return decodeLinkSections(contents.str()).value_or(std::vector<ExternalLinkSection>{});
}

std::vector<ExternalLinkSection> loadBundledLinkSections() {
    const auto path = LiveBundle::main().pathForResource("LoomvaultLinks.json");
    return path ? loadLinkSections(*path) : std::vector<ExternalLinkSection>{};
}

} // namespace navorel
