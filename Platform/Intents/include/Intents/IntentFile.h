#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

namespace navorel {

// A file handed to or returned from an action: its name, its uniform type
// identifier ("public.json", "com.apple.rtfd") and its bytes.
struct IntentFile {
    std::string filename;
    std::string typeIdentifier;
    std::string data;

    // {"type": "IntentFile", "name": ..., "typeIdentifier": ..., "data": <base64>}
    nlohmann::json toJSON() const;
    static std::expected<IntentFile, std::string> fromJSON(const nlohmann::json& json);

    friend bool operator==(const IntentFile&, const IntentFile&) = default;
};

// The type identifier that a file's name extension stands for; "public.data"
// for anything else.
std::string typeIdentifierForFilename(const std::string& filename);

} // namespace navorel
