#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace navorel {

// Failures of JavaScript that is to run in a tab.
struct JavascriptError {
    enum class Case { syntaxException, unableToParseJS };

    Case kind = Case::unableToParseJS;
    // The syntax check's text, for `syntaxException`.
    std::string exception;

    static JavascriptError syntaxException(std::string exception) { return {Case::syntaxException, std::move(exception)}; }
    static JavascriptError unableToParseJS() { return {Case::unableToParseJS, {}}; }

    bool operator==(const JavascriptError&) const = default;
};

std::string_view errorTypeName(const JavascriptError& error);
std::string_view errorCaseName(const JavascriptError& error);
std::int64_t errorCode(const JavascriptError& error);
std::string errorDescription(const JavascriptError& error);
std::string localizedStringResource(const JavascriptError& error);

} // namespace navorel
