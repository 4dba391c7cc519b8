#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace navorel {

// The main window's tabs, in the order the tab bar shows them.
enum class RootViewTab { home, docsLinks, about };

inline constexpr std::array<RootViewTab, 3> allRootViewTabs{RootViewTab::home, RootViewTab::docsLinks,
                                                            RootViewTab::about};

// The case name, which is also the tab's identifier.
std::string_view rawValue(RootViewTab tab);
std::optional<RootViewTab> rootViewTab(std::string_view rawValue);

} // namespace navorel
