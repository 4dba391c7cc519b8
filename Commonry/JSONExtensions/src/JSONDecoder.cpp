/*
 * Reads resource files for JSONDecoder and names its errors for reporting. readFile pulls a whole
 * file into a string using POSIX calls. The error hooks map each case to its name, its index as
 * the code, and a generic description built from the type name and that code.
 */
#include "JSONExtensions/JSONDecoder.h"

#include "ErrorHandling/ErrorValue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace navorel {

namespace json_detail {
std::optional<std::string> readFile(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of any process started through exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than failing the load.
        if (n < 0 && errno == EINTR) continue;
        // Any other read error, such as reading a directory, closes the descriptor and reports
        // failure; bytes already read are dropped.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}
} // namespace json_detail

std::string_view errorTypeName(const JSONDecoderCustomError&) { return "JSONDecoderCustomError"; }

std::string_view errorCaseName(const JSONDecoderCustomError& error) {
    switch (error.kind) {
    case JSONDecoderCustomError::Case::unableToLocateJSONFile: return "unableToLocateJSONFile";
    case JSONDecoderCustomError::Case::unableToLoadJSONFile: return "unableToLoadJSONFile";
    case JSONDecoderCustomError::Case::unableToDecodeJSONFile: return "unableToDecodeJSONFile";
    }
    // Reached only for a value outside the three cases, and yields an empty name.
    return {};
}

// The enum's index, so unableToDecodeJSONFile gives 2.
std::int64_t errorCode(const JSONDecoderCustomError& error) { return static_cast<std::int64_t>(error.kind); }

std::string errorDescription(const JSONDecoderCustomError& error) {
    return genericErrorDescription(errorTypeName(error), errorCode(error));
}

} // namespace navorel
