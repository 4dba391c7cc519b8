/*
 * Reads and writes a tab's record as JSON. fromJSON decodes each member in turn and stops at the
 * first decode error. tabID, tabTitle and tabURL must be present; the flags default to false and
 * the selection texts to empty. htmlContent and textContent stay absent when missing. toJSON
 * writes the flags, ids and selection texts every time, even when empty, and the two page texts
 * only when present.
 */
#include "BrowserHandling/BrowserTabData.h"

#include "EncodingExtensions/JSONDecoding.h"

namespace navorel {

std::expected<BrowserTabData, DecodeError> BrowserTabData::fromJSON(const nlohmann::json& json) {
    // Anything but an object is refused before any member is looked at.
    if (auto isObject = requireObject(json); !isObject) return std::unexpected(isObject.error());
    auto htmlContent = decodeIfPresent<std::string>(json, "htmlContent");
    if (!htmlContent) return std::unexpected(htmlContent.error());
    auto isLoading = decodeIfPresent<bool>(json, "isLoading");
    if (!isLoading) return std::unexpected(isLoading.error());
    auto isPrivate = decodeIfPresent<bool>(json, "isPrivate");
    if (!isPrivate) return std::unexpected(isPrivate.error());
    auto pageSelectionText = decodeIfPresent<std::string>(json, "pageSelectionText");
    if (!pageSelectionText) return std::unexpected(pageSelectionText.error());
    auto pageSelectionHTML = decodeIfPresent<std::string>(json, "pageSelectionHTML");
    if (!pageSelectionHTML) return std::unexpected(pageSelectionHTML.error());
    auto tabID = decodeRequired<std::string>(json, "tabID");
    if (!tabID) return std::unexpected(tabID.error());
    auto tabTitle = decodeRequired<std::string>(json, "tabTitle");
    if (!tabTitle) return std::unexpected(tabTitle.error());
    auto tabURL = decodeRequired<std::string>(json, "tabURL");
    if (!tabURL) return std::unexpected(tabURL.error());
    auto textContent = decodeIfPresent<std::string>(json, "textContent");
    if (!textContent) return std::unexpected(textContent.error());

    BrowserTabData tab;
    tab.htmlContent = std::move(*htmlContent);
    tab.isLoading = isLoading->value_or(false);
    tab.isPrivate = isPrivate->value_or(false);
    tab.pageSelectionText = pageSelectionText->value_or("");
    tab.pageSelectionHTML = pageSelectionHTML->value_or("");
    tab.tabID = std::move(*tabID);
    tab.tabTitle = std::move(*tabTitle);
    tab.tabURL = std::move(*tabURL);
    tab.textContent = std::move(*textContent);
    return tab;
}

nlohmann::json BrowserTabData::toJSON() const {
    nlohmann::json json{
        {"isLoading", isLoading},
        {"isPrivate", isPrivate},
        {"pageSelectionText", pageSelectionText},
        {"pageSelectionHTML", pageSelectionHTML},
        {"tabID", tabID},
        {"tabTitle", tabTitle},
        {"tabURL", tabURL},
    };
    // An absent page text is left out rather than written, so its key is missing from the output.
    if (htmlContent) json["htmlContent"] = *htmlContent;
    if (textContent) json["textContent"] = *textContent;
    return json;
}

// Lets nlohmann::json build a record's JSON straight from a BrowserTabData.
void to_json(nlohmann::json& json, const BrowserTabData& value) { json = value.toJSON(); }

} // namespace navorel
