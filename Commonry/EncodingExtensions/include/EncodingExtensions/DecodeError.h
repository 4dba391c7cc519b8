#pragma once

#include <string>

namespace navorel {

// Why a JSON value did not decode into a record, and where: `codingPath`
// names the member, as in "tabsList[2].tabID" (empty for the value itself).
struct DecodeError {
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    std::string codingPath;
    std::string message;

    std::string description() const;
    // The same error seen from the value that holds this one.
    DecodeError nestedIn(const std::string& component) const;

    bool operator==(const DecodeError&) const = default;
};

} // namespace navorel
