/*
 * Describes the single-case StringError: a fixed type name and case name, a code taken from the
 * enumerator value, and a message looked up under one localization key with an English fallback,
 * which localizedStringResource repeats.
 */
#include "RunningAppleScript/StringError.h"

#include "Localization/Localization.h"

namespace navorel::app {

std::string_view errorTypeName(StringError) { return "StringError"; }

std::string_view errorCaseName(StringError) { return "unableToDecodeJSON"; }

std::int64_t errorCode(StringError error) { return static_cast<std::int64_t>(error); }

std::string errorDescription(StringError) {
    return localized("error.StringError.unableToDecodeJSON", "JSON string couldn't be decoded.",
                     "Shortcuts reports this error when Navorel cannot decode a JSON string returned by a browser. "
                     "Keep Navorel verbatim.");
}

std::string localizedStringResource(StringError error) { return errorDescription(error); }

} // namespace navorel::app
