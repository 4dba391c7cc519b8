#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace navorel::testing {

// An action's script lines as the one text that is sent.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// How a script that needs a browser window starts.
inline const std::string guard = R"(-- Check for available browser windows
if (count of windows) is 0 then
  return failure(2)
end if)";

// How a script for the front tab finds it.
inline const std::string front =
    "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()";

} // namespace navorel::testing
