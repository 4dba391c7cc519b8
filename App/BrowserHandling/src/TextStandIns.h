#pragma once

#include <string>
#include <string_view>

namespace navorel::browser_text {

// Full Unicode lower-casing, the same in every locale.
std::string lowercased(std::string_view text);

// True when nothing but white space and line breaks remains after trimming.
bool isBlank(std::string_view text);

} // namespace navorel::browser_text
