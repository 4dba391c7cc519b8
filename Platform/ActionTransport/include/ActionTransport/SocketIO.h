#pragma once

#include <cmath>
#include <optional>
#include <string>

namespace navorel::socket_io {

// Writes all of `bytes`; false on failure (a vanished peer included). On a
// non-blocking descriptor it waits for room until `deadline`
// (ContinuousClock time), and fails then.
bool writeAll(int fd, const std::string& bytes, double deadline = HUGE_VAL);

enum class ReadEnd { line, endOfStream, tooLarge, timedOut, failed };
// Reads up to the first line break (not included) or the end of the stream,
// giving up at `deadline` (ContinuousClock time).
ReadEnd readLine(int fd, std::string& out, std::size_t maxBytes, double deadline);

} // namespace navorel::socket_io
