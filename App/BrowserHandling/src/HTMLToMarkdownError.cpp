/*
 * Names and describes HTMLToMarkdownError values for error reporting: a fixed type name, one name
 * per case, the enum's underlying value as the code, and a generic description built from the type
 * name and code.
 */
#include "BrowserHandling/HTMLToMarkdownError.h"

#include "ErrorHandling/ErrorValue.h"

namespace navorel {

std::string_view errorTypeName(const HTMLToMarkdownError&) { return "HTMLToMarkdownError"; }

std::string_view errorCaseName(const HTMLToMarkdownError& error) {
    switch (error.value) {
    case HTMLToMarkdownError::Case::unexpectedNode: return "unexpectedNode";
    case HTMLToMarkdownError::Case::unprocessableHTML: return "unprocessableHTML";
    case HTMLToMarkdownError::Case::outputTooLarge: return "outputTooLarge";
    }
    // A value outside the three cases gets this name.
    return "unprocessableHTML";
}

std::int64_t errorCode(const HTMLToMarkdownError& error) { return static_cast<std::int64_t>(error.value); }

std::string errorDescription(const HTMLToMarkdownError& error) {
    return genericErrorDescription(errorTypeName(error), errorCode(error));
}

} // namespace navorel
