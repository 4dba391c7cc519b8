/*
 * Wraps an element with a menu role and, on construction, records whether it opens a sub menu and
 * its title path up from the menus. The static lookups each build a fresh AllyApp, take its menu
 * bar and run a search from AllyMenuBar. When that search finds nothing, lookUp reads the menu bar
 * a second time, so a program that quit or hung is reported as such instead of "not found".
 */
#include "AllyKit/AllyMenuItem.h"

#include "AllyKit/AllyMenuBar.h"
#include "AllyKit/MenuPath.h"
#include "MenuTree.h"
#include "StringExtensions/StringExtensions.h"

#include <deque>
#include <unordered_set>

namespace navorel {

namespace {

// The titles from the top menu down to the element; the parent walk stops
// where the menus end, and never goes round a cycle or deeper than menus go.
std::vector<std::string> pathSegmentsOf(const AXUIElement& element) {
    // A deque allows prepending each parent's title in O(1). The element's own title is always
    // included, even when empty, while empty parent titles are skipped.
    std::deque<std::string> segments{menutree::visibleTitle(element)};
    std::unordered_set<std::string> seen{element->identity()};
    AXUIElement current = element;
    for (int step = 0; step < menutree::maximumDepth; ++step) {
        auto parent = valueFor<AXUIElement>(current, kAXParentAttribute);
        // The walk stops at the first parent that cannot be read or has no menu role, so the
        // segments cover only the menus.
        if (!parent || !menutree::isMenuElementRole(roleOf(*parent))) break;
        // Identities already seen end the walk, which guards against a parent chain that loops.
        if (!seen.insert((*parent)->identity()).second) break;
        std::string title = menutree::visibleTitle(*parent);
        if (!title.empty()) segments.push_front(std::move(title));
        current = std::move(*parent);
    }
    return {segments.begin(), segments.end()};
}

// Joins the segments with menuPathSeparator; for example, {"File", "Save"} becomes File,
// separator, Save, and an empty list gives "".
std::string joined(const std::vector<std::string>& segments) {
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out += menuPathSeparator;
        out += segments[i];
    }
    return out;
}

} // namespace

std::optional<AllyMenuItem> AllyMenuItem::make(std::shared_ptr<AllyApp> app, AXUIElement element) {
    // A null element is rejected before its role is read.
    if (!element || !menutree::isMenuElementRole(roleOf(element))) return std::nullopt;
    return AllyMenuItem(std::move(app), std::move(element));
}

// The constructor makes several accessibility calls (the sub-menu read and one walk per parent),
// so each AllyMenuItem costs reads when it is built.
AllyMenuItem::AllyMenuItem(std::shared_ptr<AllyApp> app, AXUIElement element)
    : app_(std::move(app)), element_(std::move(element)) {
    isSubMenu_ = menutree::submenuItems(element_).has_value();
    pathSegments_ = pathSegmentsOf(element_);
    path_ = joined(pathSegments_);
}

bool AllyMenuItem::isEnabled() const { return getBoolValue(kAXEnabledAttribute); }

void AllyMenuItem::click() const {
    // A sub menu is picked first and then pressed; the results of both actions are ignored.
    if (isSubMenu_) (void)element_->performAction(kAXPickAction);
    (void)element_->performAction(kAXPressAction);
}

// Any error other than menuItemNotFound, and any success, is returned as is. On not found, a
// second menu bar read that fails with quit or not responding replaces the result; any other
// outcome keeps the original not found.
std::expected<AllyMenuItem, AllyError> AllyMenuItem::lookUp(const std::shared_ptr<RunningApplication>& app,
                                                            const MenuBarLookup& lookup) {
    auto bar = AllyApp::make(app)->menuBar();
    if (!bar) return std::unexpected(bar.error());
    auto found = lookup(*bar);
    if (found || found.error() != AllyError::menuItemNotFound) return found;
    // Reads that fail are taken as empty menus along the way; asked afresh,
    // a program that quit or stopped answering meanwhile says so.
    auto again = AllyApp::make(app)->menuBar();
    if (!again && again.error() != AllyError::appHasNoMenuBar) return std::unexpected(again.error());
    return found;
}

std::expected<AllyMenuItem, AllyError> AllyMenuItem::fromTitle(std::shared_ptr<RunningApplication> app, std::string_view title,
                                                               bool isCaseInsensitive, StringMatcher condition) {
    return lookUp(app, [&](const AllyMenuBar& bar) { return bar.findMenuItem(title, condition, isCaseInsensitive); });
}

std::expected<AllyMenuItem, AllyError> AllyMenuItem::fromPath(std::shared_ptr<RunningApplication> app, std::string_view path,
                                                              bool isCaseInsensitive) {
    return lookUp(app, [&](const AllyMenuBar& bar) { return bar.findMenuItem(splitMenuPath(path), isCaseInsensitive); });
}

std::expected<AllyMenuItem, AllyError> AllyMenuItem::fromPathSegments(std::shared_ptr<RunningApplication> app,
                                                                      const std::vector<std::optional<std::string>>& pathSegments,
                                                                      bool isCaseInsensitive) {
    std::vector<std::string> segments;
    for (const auto& segment : pathSegments) {
        // Null and blank segments are dropped: {"File", nullopt, "  ", "Save"} becomes {"File",
        // "Save"}, and an all-blank list becomes empty, which findMenuItem reports as not found.
        if (segment && !trimmingWhitespacesAndNewlines(*segment).empty()) segments.push_back(*segment);
    }
    return lookUp(app, [&](const AllyMenuBar& bar) { return bar.findMenuItem(segments, isCaseInsensitive); });
}

} // namespace navorel
