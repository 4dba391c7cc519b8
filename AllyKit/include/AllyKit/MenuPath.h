#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// What joins the segments of a found item's path.
inline constexpr std::string_view menuPathSeparator = " > ";

// The segments of a menu path as users type it: parts separated by ">" or
// by U+1003CA (runs of them count as one), blanks around separators and at
// the ends ignored, empty parts dropped. Blanks inside a part stay.
std::vector<std::string> splitMenuPath(std::string_view path);

// The titles that a title the user gave stands for: itself, and with a
// trailing "..." written as "…" or the reverse; each trimmed, and lower-cased
// when `lowercase`. The ending is tested before trimming.
std::vector<std::string> titleVariants(std::string_view title, bool lowercase);

} // namespace navorel
