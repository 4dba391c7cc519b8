#pragma once

#include <optional>
#include <string>

namespace navorel {

// The application's answer laid out as `json::dump(2)` lays out its parsed
// form, written while it is read: a listing of hundreds of tabs is printed
// without being built in memory first. Nothing when the answer is not a
// JSON object, names an "error", nests deeper than any JSON we accept, or
// has members that are not in the order the parsed form keeps (sorted, each
// name once); the caller then reads the answer whole.
std::optional<std::string> prettyPrintedSuccess(const std::string& answerText);

} // namespace navorel
