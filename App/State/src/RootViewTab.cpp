/*
 * Converts tabs to their case names and back.
 */
#include "State/RootViewTab.h"

namespace navorel {

std::string_view rawValue(RootViewTab tab) {
    switch (tab) {
    case RootViewTab::home: return "home";
    case RootViewTab::docsLinks: return "docsLinks";
    case RootViewTab::about: return "about";
    }
    // Reached only for a value outside the enumeration.
    return "home";
}

std::optional<RootViewTab> rootViewTab(std::string_view raw) {
    // Compares with each case name in tab-bar order, case-sensitively, so "Home" finds no tab.
    for (const auto tab : allRootViewTabs) {
        if (rawValue(tab) == raw) return tab;
    }
    return std::nullopt;
}

} // namespace navorel
