#pragma once

#include "Localization/Localization.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace navorel {

// Why a selection could not be turned into Markdown. Never shown to the user
// as such: the tab entity shows markdownConversionFailedText() instead.
struct HTMLToMarkdownError {
    enum class Case { unexpectedNode, unprocessableHTML, outputTooLarge };

    Case value = Case::unprocessableHTML;
    // The name of the offending node, for unexpectedNode.
    std::string nodeName;

    static HTMLToMarkdownError unexpectedNode(std::string nodeName) {
        return {Case::unexpectedNode, std::move(nodeName)};
    }
    static HTMLToMarkdownError unprocessableHTML() { return {Case::unprocessableHTML, {}}; }
    // The Markdown would be larger than the converter's limit.
    static HTMLToMarkdownError outputTooLarge() { return {Case::outputTooLarge, {}}; }

    friend bool operator==(const HTMLToMarkdownError&, const HTMLToMarkdownError&) = default;
};

std::string_view errorTypeName(const HTMLToMarkdownError& error);
std::string_view errorCaseName(const HTMLToMarkdownError& error);
std::int64_t errorCode(const HTMLToMarkdownError& error);
std::string errorDescription(const HTMLToMarkdownError& error);

// What the Markdown selection holds when the conversion fails, so that the
// action still succeeds with a visible explanation.
inline std::string markdownConversionFailedText() {
    return localized("error.HTML.markdownConversionFailed", "ERROR: Unable to convert HTML",
                     "Fallback value returned by a Navorel Shortcut when selected HTML cannot be converted to "
                     "Markdown. Keep the ERROR prefix concise and clearly indicate that HTML conversion failed.");
}

} // namespace navorel
