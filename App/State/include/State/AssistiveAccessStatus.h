#pragma once

#include <optional>
#include <string_view>

namespace navorel {

// Whether this application may control one browser.
enum class AssistiveAccessStatus { unknown, appNotInstalled, requesting, granted, denied };

// The stored text of a status: its case name.
std::string_view rawValue(AssistiveAccessStatus status);
std::optional<AssistiveAccessStatus> assistiveAccessStatus(std::string_view rawValue);

} // namespace navorel
