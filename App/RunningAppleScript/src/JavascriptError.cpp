/*
 * Gives JavascriptError its type and case names, numeric code and localized description. The
 * syntax-exception text puts the browser's exception into a localized format with a one-pass
 * substitution, so percent signs or placeholders inside the exception come through as written.
 */
#include "RunningAppleScript/JavascriptError.h"

#include "Localization/Localization.h"

namespace navorel {

namespace {
// Puts the one text argument in place of its placeholder ("%@" or "%1$@") and
// unescapes "%%", in a single pass so that the argument itself is never read
// as a format.
std::string formatWithOneText(std::string_view format, std::string_view argument) {
    // Example: the format "At %@ (100%%)" with the argument "a%@" gives "At a%@ (100%)". Only the
    // first placeholder is filled, and a later one or a lone trailing % is copied as it stands.
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (!used && format.substr(i + 1, 1) == "@") {
            out += argument;
            used = true;
            ++i;
        } else if (!used && format.substr(i + 1, 3) == "1$@") {
            out += argument;
            used = true;
            i += 3;
        } else {
            out += format[i];
        }
    }
    return out;
}
} // namespace

std::string_view errorTypeName(const JavascriptError&) { return "JavascriptError"; }

std::string_view errorCaseName(const JavascriptError& error) {
    // Any kind other than syntaxException reads as unableToParseJS.
    return error.kind == JavascriptError::Case::syntaxException ? "syntaxException" : "unableToParseJS";
}

// The code is the enum's underlying value, so reordering or renumbering the cases changes the
// codes reported.
std::int64_t errorCode(const JavascriptError& error) { return static_cast<std::int64_t>(error.kind); }

std::string errorDescription(const JavascriptError& error) {
    switch (error.kind) {
    case JavascriptError::Case::syntaxException:
        return formatWithOneText(
            localized("error.JavascriptError.syntaxException %@", "JavaScript code could not be interpreted.\n\n%@",
                      "Shortcuts reports this error when a browser reports a JavaScript syntax exception. The "
                      "interpolated error detail is runtime text and remains verbatim."),
            error.exception);
    case JavascriptError::Case::unableToParseJS:
        return localized("error.JavascriptError.unableToParseJS",
                         "JavaScript code could not be parsed, please check for typos",
                         "Shortcuts reports this error when Navorel cannot parse JavaScript before sending it to a "
                         "browser. Keep Navorel verbatim.");
    }
    // This is reached only for a value outside the enum's cases, which gets an empty description.
    return {};
}

std::string localizedStringResource(const JavascriptError& error) { return errorDescription(error); }

} // namespace navorel
