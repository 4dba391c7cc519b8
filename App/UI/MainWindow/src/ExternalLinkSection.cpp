/*
 * Decodes link sections from JSON. Each section needs a string "label" and a "links" array, and
 * each link needs a string "label" and "url". The first missing or mistyped field fails the whole
 * decode. loadBundledLinkSections reads the bundled LoomvaultLinks.json and falls back to an empty
 * list when decoding fails.
 */
#include "MainWindow/ExternalLinkSection.h"

#include "EncodingExtensions/JSONDecoding.h"
#include "JSONExtensions/JSONDecoder.h"

namespace navorel {

// "label" is checked before "url", so an entry missing both reports the label's error. Keys other
// than these two are not read.
std::expected<ExternalLink, DecodeError> ExternalLink::fromJSON(const nlohmann::json& json) {
    auto label = decodeRequired<std::string>(json, "label");
    if (!label) return std::unexpected(label.error());
    auto url = decodeRequired<std::string>(json, "url");
    if (!url) return std::unexpected(url.error());
    return ExternalLink{std::move(*label), std::move(*url)};
}

std::expected<ExternalLinkSection, DecodeError> ExternalLinkSection::fromJSON(const nlohmann::json& json) {
    auto label = decodeRequired<std::string>(json, "label");
    if (!label) return std::unexpected(label.error());
    // A single undecodable link fails this section and, through the vector, every section.
    auto links = decodeRequired<std::vector<ExternalLink>>(json, "links");
    if (!links) return std::unexpected(links.error());
    return ExternalLinkSection{std::move(*label), std::move(*links)};
}

std::vector<ExternalLinkSection> loadBundledLinkSections(const Bundle& bundle) {
    // value_or turns any failure into no sections, so the docs tab then shows only its fixed
    // support section.
    return JSONDecoder::decode<std::vector<ExternalLinkSection>>("LoomvaultLinks.json", bundle)
        .value_or(std::vector<ExternalLinkSection>{});
}

} // namespace navorel
