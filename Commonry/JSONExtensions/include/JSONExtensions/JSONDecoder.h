/*
 * Loads a bundle resource and decodes it into any type decodeJSONValue supports, reporting which
 * step failed. decode asks the bundle for the path, reads the bytes with readFile, parses them
 * with parseBoundedJSON and converts the resulting tree. The free errorTypeName, errorCaseName,
 * errorCode and errorDescription functions give JSONDecoderCustomError the same reporting hooks as
 * other error types.
 */
#pragma once

#include "AppDetails/Bundle.h"
#include "BoundedJSON/BoundedJSON.h"
#include "EncodingExtensions/JSONDecoding.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// Why a JSON resource could not be loaded; `file` is the name as given.
struct JSONDecoderCustomError {
    // Order matters: errorCode returns the case's index, so locate is 0, load is 1 and decode is
    // 2.
    enum class Case { unableToLocateJSONFile, unableToLoadJSONFile, unableToDecodeJSONFile };

    Case kind = Case::unableToLocateJSONFile;
    std::string file;

    bool operator==(const JSONDecoderCustomError&) const = default;
};

std::string_view errorTypeName(const JSONDecoderCustomError& error);
std::string_view errorCaseName(const JSONDecoderCustomError& error);
// The numeric code is the case's index, not a separate table.
std::int64_t errorCode(const JSONDecoderCustomError& error);
std::string errorDescription(const JSONDecoderCustomError& error);

namespace json_detail {
// Reads the whole file, or returns nullopt if it can't be opened or read.
std::optional<std::string> readFile(const std::filesystem::path& path);
}

struct JSONDecoder {
    // Decodes a JSON resource of the bundle; `file` carries its extension.
    template <class T>
    static std::expected<T, JSONDecoderCustomError> decode(std::string_view file,
                                                           const Bundle& bundle = LiveBundle::main()) {
        using Case = JSONDecoderCustomError::Case;
        const auto path = bundle.pathForResource(file);
        // Every error case keeps the file name exactly as given, such as missing.json.
        if (!path) return std::unexpected(JSONDecoderCustomError{Case::unableToLocateJSONFile, std::string(file)});
        auto bytes = json_detail::readFile(*path);
        if (!bytes) return std::unexpected(JSONDecoderCustomError{Case::unableToLoadJSONFile, std::string(file)});
        const auto json = parseBoundedJSON(*bytes);
        // A discarded result marks text that failed to parse. It shares the unableToDecodeJSONFile
        // case with the shape mismatch below.
        if (json.is_discarded())
            return std::unexpected(JSONDecoderCustomError{Case::unableToDecodeJSONFile, std::string(file)});
        auto value = decodeJSONValue<T>(json);
        if (!value) return std::unexpected(JSONDecoderCustomError{Case::unableToDecodeJSONFile, std::string(file)});
        return std::move(*value);
    }
};

} // namespace navorel
