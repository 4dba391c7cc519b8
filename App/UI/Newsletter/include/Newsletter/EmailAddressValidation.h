#pragma once

#include <string_view>

namespace navorel {

// True when the whole text, and nothing but it, reads as one e-mail address:
// a local part of the characters an address may hold unquoted (dots only
// between them), "@", and a domain of at least two labels whose last is
// letters only. Spaces, a second address or other words make it false.
bool isValidEmailAddress(std::string_view text);

} // namespace navorel
