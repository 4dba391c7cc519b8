#pragma once

#include "Intents/Parameter.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <string>

namespace navorel {

// A value as typed on a command line, in the JSON form of the parameter's
// kind: text as it stands, numbers and booleans parsed, an entity as its
// identifier or JSON object, a file as its path (relative paths start from
// `workingDirectory`) or JSON object, anything else as JSON.
std::expected<nlohmann::json, std::string> commandLineValue(const ParameterBase& parameter, const std::string& text,
                                                            const std::filesystem::path& workingDirectory);

// The file at `path` (a relative one starts from `workingDirectory`) as the
// JSON object a file parameter takes.
std::expected<nlohmann::json, std::string> fileValueAt(const std::string& path,
                                                       const std::filesystem::path& workingDirectory);

// For a parameter with a fixed list of allowed values (an enumeration's
// cases): an error that lists them when `value` is not one of them.
std::expected<void, std::string> checkAllowedValue(const ParameterBase& parameter, const nlohmann::json& value);

} // namespace navorel
