#pragma once

#include "CustomViews/RefLink.h"

#include <string>
#include <string_view>

namespace navorel {

// The maker's sites; only the paths below them are fixed.
inline constexpr std::string_view websiteHost = "https://fernquill.com";
inline constexpr std::string_view documentationHost = "https://docs.fernquill.com";
inline constexpr std::string_view personalSite = "https://talvern.fernquill.com/";

// A link whose title is a localised text with its English default.
RefLink localizedRefLink(const std::string& key, const std::string& englishDefault, const std::string& address,
                         const std::string& comment = {});
// A link whose title is shown exactly as given.
RefLink verbatimRefLink(const std::string& title, const std::string& address);

} // namespace navorel
