#include "Intents/IntentFile.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

namespace navorel {

namespace {

std::string toBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::max(written, 0)));
    return out;
}

std::optional<std::string> fromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();
    std::string out(3 * text.size() / 4, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t size = static_cast<std::size_t>(written);
    if (text.ends_with("==")) size -= 2;
    else if (text.ends_with("=")) size -= 1;
    out.resize(size);
    return out;
}

} // namespace

nlohmann::json IntentFile::toJSON() const {
    return {{"type", "IntentFile"}, {"name", filename}, {"typeIdentifier", typeIdentifier}, {"data", toBase64(data)}};
}

std::expected<IntentFile, std::string> IntentFile::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::unexpected("a file is a JSON object");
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
    auto bytes = fromBase64(data->get<std::string>());
    if (!bytes) return std::unexpected("a file's \"data\" is not base64");
    file.filename = name->get<std::string>();
    file.typeIdentifier = typeIdentifier->get<std::string>();
    file.data = std::move(*bytes);
    return file;
}

std::string typeIdentifierForFilename(const std::string& filename) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> known{{
        {".json", "public.json"},
        {".txt", "public.plain-text"},
        {".html", "public.html"},
        {".htm", "public.html"},
        {".rtf", "public.rtf"},
        {".rtfd", "com.apple.rtfd"},
    }};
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
