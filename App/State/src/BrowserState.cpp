/*
 * Decodes a browser state from a JSON object with a text status, given by case name, and a text
 * version, and encodes it back in the same shape.
 */
#include "State/BrowserState.h"

#include "EncodingExtensions/JSONDecoding.h"

namespace navorel {

std::expected<BrowserState, DecodeError> BrowserState::fromJSON(const nlohmann::json& json) {
    // A missing or non-text member returns the decoder's error as it is; members other than these
    // two are never read.
    auto raw = decodeRequired<std::string>(json, "assistiveAccess");
    if (!raw) return std::unexpected(raw.error());
    const auto status = assistiveAccessStatus(*raw);
    if (!status) {
        // The text is a valid string but names no status, so the error marks that field as corrupt
        // and quotes the text.
        return std::unexpected(DecodeError{DecodeError::Kind::dataCorrupted, "assistiveAccess",
                                           "\"" + *raw + "\" names no access status"});
    }
    auto version = decodeRequired<std::string>(json, "version");
    if (!version) return std::unexpected(version.error());
    return BrowserState{*status, std::move(*version)};
}

void to_json(nlohmann::json& json, const BrowserState& state) {
    // Found by nlohmann through argument-dependent lookup, which is what lets
    // nlohmann::json(state) build the object.
    json = nlohmann::json{{"assistiveAccess", std::string(rawValue(state.assistiveAccess))}, {"version", state.version}};
}

} // namespace navorel
