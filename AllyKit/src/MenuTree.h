#pragma once

#include "Accessibility/AccessibilityElement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace navorel::menutree {

// Deeper than any real application nests its menus; a deeper tree is taken
// as having nothing further down.
inline constexpr int maximumDepth = 64;
// Elements one lookup may look at. Each costs the application a few round
// trips, so this bounds a lookup to seconds even in a hostile tree.
inline constexpr std::size_t maximumElements = 20000;
// How long one lookup may take in all. A program that answers each call just
// within its time-out, or a tree of many slow titles, is cut off here.
inline constexpr double maximumSeconds = 30;

// A menu element's title as a person sees it: toolkits pad some titles with
// blanks (GTK aligns its shortcut texts that way), which nobody types.
std::string visibleTitle(const AXUIElement& element);

// A menu, a menu bar item or a menu item.
bool isMenuElementRole(std::string_view role);

// The items of the element's submenu. None unless the element is a menu bar
// item or menu item holding exactly one element (its menu): then it has a
// submenu, whose items may be none.
std::optional<std::vector<AXUIElement>> submenuItems(const AXUIElement& element);

// What a lookup has looked at: each element once, up to `maximumElements`
// and for `maximumSeconds` (or `seconds`) from its start.
class Visits {
public:
    Visits();
    explicit Visits(double seconds);

    // False when the element was seen before or the budget is spent.
    bool enter(const AXUIElement& element);
    bool isExhausted() const { return count_ >= maximumElements || isOutOfTime(); }
    // The budget spent is the time, not the elements.
    bool isOutOfTime() const;

private:
    std::unordered_set<std::string> seen_;
    std::size_t count_ = 0;
    double deadline_;
};

} // namespace navorel::menutree
