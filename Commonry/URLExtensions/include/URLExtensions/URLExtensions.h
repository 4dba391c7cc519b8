#pragma once

#include <map>
#include <optional>
#include <string>

namespace navorel {

// The URL's query items by name (percent-decoded; an item without a value
// maps to the empty text; of repeated names the last wins). None when the
// text is no URL or has no query.
std::optional<std::map<std::string, std::string>> queryParameters(const std::string& url);

// The URL with one query item appended per entry (names and values in
// precomposed form, percent-encoded). Existing items stay as they are, even
// under the same name. A text that is no URL comes back unchanged.
std::string addDictionaryAsQueryParameters(const std::string& url, const std::map<std::string, std::string>& items);

} // namespace navorel
