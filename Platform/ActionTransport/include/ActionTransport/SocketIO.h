#pragma once

#include <optional>
#include <string>

namespace navorel::socket_io {

// Writes all of `bytes`; false on failure (a vanished peer included).
bool writeAll(int fd, const std::string& bytes);

enum class ReadEnd { line, endOfStream, tooLarge, timedOut, failed };
// Reads up to the first line break (not included) or the end of the stream,
// giving up at `deadline` (ContinuousClock time).
ReadEnd readLine(int fd, std::string& out, std::size_t maxBytes, double deadline);

} // namespace navorel::socket_io
