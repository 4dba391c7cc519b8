#pragma once

#include "AppDetails/Bundle.h"
#include "EncodingExtensions/DecodeError.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <vector>

namespace navorel {

// One documentation link: its title, shown exactly as written, and its
// absolute address.
struct ExternalLink {
    std::string label;
    std::string url;

    static std::expected<ExternalLink, DecodeError> fromJSON(const nlohmann::json& json);
    friend bool operator==(const ExternalLink&, const ExternalLink&) = default;
};

// A group of documentation links under one name.
struct ExternalLinkSection {
    std::string label;
    std::vector<ExternalLink> links;

    static std::expected<ExternalLinkSection, DecodeError> fromJSON(const nlohmann::json& json);
    friend bool operator==(const ExternalLinkSection&, const ExternalLinkSection&) = default;
};

// The sections of the bundle's "LoomvaultLinks.json" resource, a top-level
// array of {"label", "links": [{"label", "url"}]} in which other keys are
// ignored. Empty when the resource is missing or unreadable, or when a
// missing key or a value of another kind fails the whole.
std::vector<ExternalLinkSection> loadBundledLinkSections(const Bundle& bundle = LiveBundle::main());

} // namespace navorel
