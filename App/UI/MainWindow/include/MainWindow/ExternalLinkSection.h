#pragma once

#include "EncodingExtensions/DecodeError.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// One documentation link: its title, shown exactly as written, and its
// absolute address.
struct ExternalLink {
    std::string label;
    std::string url;

    friend bool operator==(const ExternalLink&, const ExternalLink&) = default;
};

// A group of documentation links under one name.
struct ExternalLinkSection {
    std::string label;
    std::vector<ExternalLink> links;

    friend bool operator==(const ExternalLinkSection&, const ExternalLinkSection&) = default;
};

// A top-level array of {"label", "links": [{"label", "url"}]}; other keys
// are ignored, and a missing key or a value of another kind fails the whole.
std::expected<std::vector<ExternalLinkSection>, DecodeError> decodeLinkSections(std::string_view json);

// The sections of a link-sections file; empty when it is missing, unreadable
// or undecodable.
std::vector<ExternalLinkSection> loadLinkSections(const std::filesystem::path& file);

// The sections of the application's "LoomvaultLinks.json" resource.
std::vector<ExternalLinkSection> loadBundledLinkSections();

} // namespace navorel
