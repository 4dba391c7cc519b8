/*
 * Turns a JSON object into pretty-printed text and rejects any other top-level kind with an
 * encoding error.
 */
#include "DictionaryExtensions/DictionaryExtensions.h"

namespace navorel {

std::expected<std::string, JSONEncodingError> toJSONString(const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return std::unexpected(JSONEncodingError{"a dictionary is needed at the top level"});
    return JSONEncoder{{.prettyPrinted = true}}.encode(dictionary);
}

} // namespace navorel
