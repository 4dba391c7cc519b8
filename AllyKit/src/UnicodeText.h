#pragma once

#include <string>
#include <string_view>

namespace navorel::allykit {

// The canonical (NFC) form, under which equal characters share one key.
std::string canonical(std::string_view utf8);

std::u16string utf16(std::string_view utf8);
std::string utf8(std::u16string_view utf16);

} // namespace navorel::allykit
