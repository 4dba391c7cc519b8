/*
 * Checks bytes as UTF-8 with ICU and, when they are valid, returns them unchanged as a string.
 */
#include "DataExtensions/DataExtensions.h"

#include <unicode/ustring.h>

#include <limits>

namespace navorel {

std::optional<std::string> toString(const std::vector<std::uint8_t>& data) {
    // ICU takes lengths as int32_t, so longer input is rejected rather than truncated by the cast.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    const char* bytes = reinterpret_cast<const char*>(data.data());
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Measuring the UTF-16 length validates the whole input.
    u_strFromUTF8(nullptr, 0, &length, bytes, static_cast<int32_t>(data.size()), &status);
    // With no destination buffer, valid non-empty input reports U_BUFFER_OVERFLOW_ERROR, which
    // counts as success here. Any other failure, such as an invalid sequence, gives none.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    // The explicit size keeps embedded NUL bytes.
    return std::string(bytes, data.size());
}

} // namespace navorel
