#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace navorel {

// The selection converter's internal failures; never shown to the user, so
// they carry no message of their own.
struct HTMLToMarkdownError {
    enum class Case { unexpectedNode, unprocessableHTML };

    Case kind = Case::unprocessableHTML;
    // The name of the node the converter could not handle, for `unexpectedNode`.
    std::string nodeName;

    static HTMLToMarkdownError unexpectedNode(std::string nodeName) { return {Case::unexpectedNode, std::move(nodeName)}; }
    static HTMLToMarkdownError unprocessableHTML() { return {Case::unprocessableHTML, {}}; }

    bool operator==(const HTMLToMarkdownError&) const = default;
};

std::string_view errorTypeName(const HTMLToMarkdownError& error);
std::string_view errorCaseName(const HTMLToMarkdownError& error);
std::int64_t errorCode(const HTMLToMarkdownError& error);
std::string errorDescription(const HTMLToMarkdownError& error);

} // namespace navorel
