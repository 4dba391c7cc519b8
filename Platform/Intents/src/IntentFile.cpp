/*
 * Converts files between the struct and its JSON form, with the bytes as base64 text, and guesses
 * a type identifier from a file name's extension. fromJSON checks each field before filling the
 * result, so a file is only returned complete.
 */
#include "Intents/IntentFile.h"

#include "Base64/Base64.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace navorel {

nlohmann::json IntentFile::toJSON() const {
    return {{"type", "IntentFile"}, {"name", filename}, {"typeIdentifier", typeIdentifier}, {"data", base64Encoded(data)}};
}

std::expected<IntentFile, std::string> IntentFile::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::unexpected("a file is a JSON object");
    // A missing "type" member is accepted; only a present value other than "IntentFile" is
    // rejected.
    if (auto type = json.find("type"); type != json.end() && *type != "IntentFile") {
        return std::unexpected("expected a file, got a " + type->dump());
    }
    IntentFile file;
    auto name = json.find("name");
    auto typeIdentifier = json.find("typeIdentifier");
    auto data = json.find("data");
    if (name == json.end() || !name->is_string()) return std::unexpected("a file needs a text \"name\"");
    if (typeIdentifier == json.end() || !typeIdentifier->is_string()) {
        return std::unexpected("a file needs a text \"typeIdentifier\"");
    }
    if (data == json.end() || !data->is_string()) return std::unexpected("a file needs base64 text \"data\"");
    // The data is decoded before any field is assigned, so invalid base64 returns an error without
    // a partly filled file.
    auto bytes = base64Decoded(data->get<std::string>());
    if (!bytes) return std::unexpected("a file's \"data\" is not base64");
    file.filename = name->get<std::string>();
    file.typeIdentifier = typeIdentifier->get<std::string>();
    file.data = std::move(*bytes);
    return file;
}

// Maps the last extension, case-insensitively, to one of six known identifiers; "Report.v2.JSON"
// gives ".json" and so "public.json".
std::string typeIdentifierForFilename(const std::string& filename) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> known{{
        {".json", "public.json"},
        {".txt", "public.plain-text"},
        {".html", "public.html"},
        {".htm", "public.html"},
        {".rtf", "public.rtf"},
        {".rtfd", "com.apple.rtfd"},
    }};
    // A name without a dot, or with an extension not in the table, falls back to "public.data".
    const auto dot = filename.rfind('.');
    if (dot != std::string::npos) {
        std::string extension = filename.substr(dot);
        std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const auto& [suffix, identifier] : known) {
            if (extension == suffix) return std::string(identifier);
        }
    }
    return "public.data";
}

} // namespace navorel
