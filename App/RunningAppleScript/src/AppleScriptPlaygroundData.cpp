/*
 * Reads and writes AppleScriptPlaygroundData as a JSON object whose one key is returnValue;
 * reading passes on decodeRequired's DecodeError unchanged.
 */
#include "RunningAppleScript/AppleScriptPlaygroundData.h"

#include "EncodingExtensions/JSONDecoding.h"

namespace navorel {

std::expected<AppleScriptPlaygroundData, DecodeError> AppleScriptPlaygroundData::fromJSON(const nlohmann::json& json) {
    auto returnValue = decodeRequired<std::string>(json, "returnValue");
    if (!returnValue) return std::unexpected(returnValue.error());
    return AppleScriptPlaygroundData{std::move(*returnValue)};
}

nlohmann::json AppleScriptPlaygroundData::toJSON() const { return nlohmann::json{{"returnValue", returnValue}}; }

// Lets nlohmann::json convert the type implicitly, through toJSON.
void to_json(nlohmann::json& json, const AppleScriptPlaygroundData& value) { json = value.toJSON(); }

} // namespace navorel
