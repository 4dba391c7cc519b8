#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

namespace navorel {

// Why a coded value could not be read back.
enum class VestibarDecodingError {
    typeMismatch,  // the stored value is not of the expected kind
    dataCorrupted, // the stored value is of the right kind but names nothing known
};

std::string message(VestibarDecodingError error);

// Reads back a value of the update library from its coded form; each coded
// type specialises it.
template <class T>
std::expected<T, VestibarDecodingError> decodeJSON(const nlohmann::json& value);

} // namespace navorel
