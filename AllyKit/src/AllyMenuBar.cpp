#include "AllyKit/AllyMenuBar.h"

#include "AllyKit/MenuPath.h"
#include "MenuTree.h"
#include "StringExtensions/StringExtensions.h"

#include <algorithm>

namespace navorel {

namespace {

// A title read from the menus against the user's variants: equality,
// whatever the matching mode.
bool equalsAnyVariant(const std::string& title, const std::vector<std::string>& variants, bool isCaseInsensitive) {
    return std::ranges::any_of(variants, [&](const std::string& variant) {
        return isLike(title, variant, StringMatcher::exact, isCaseInsensitive);
    });
}

AXUIElement firstWithTitle(const std::vector<AXUIElement>& elements, const std::vector<std::string>& variants,
                           bool isCaseInsensitive) {
    for (const auto& element : elements) {
        if (equalsAnyVariant(menutree::visibleTitle(element), variants, isCaseInsensitive)) return element;
    }
    return nullptr;
}

struct TitleSearch {
    std::vector<std::string> variants;
    // What the matching mode tests: the variants, except that a regular
    // expression keeps the user's letter case and matches case-insensitively
    // by the engine's flag.
    std::vector<std::string> patterns;
    StringMatcher matcher;
    bool isCaseInsensitive;
    menutree::Visits visits;

    AXUIElement search(const AXUIElement& element, int depth) {
        if (equalsAnyVariant(menutree::visibleTitle(element), variants, isCaseInsensitive)) return element;
        if (depth >= menutree::maximumDepth) return nullptr;
        const auto items = menutree::submenuItems(element);
        if (!items) return nullptr;
        for (const auto& item : *items) {
            if (!visits.enter(item)) {
                if (visits.isExhausted()) return nullptr;
                continue;
            }
            const std::string title = menutree::visibleTitle(item);
            for (const auto& pattern : patterns) {
                if (isLike(title, pattern, matcher, isCaseInsensitive)) return item;
            }
            if (auto found = search(item, depth + 1)) return found;
            if (visits.isExhausted()) return nullptr;
        }
        return nullptr;
    }
};

TitleSearch titleSearch(std::string_view named, StringMatcher matcher, bool caseInsensitive) {
    auto variants = titleVariants(named, caseInsensitive);
    auto patterns = matcher == StringMatcher::regex ? titleVariants(named, false) : variants;
    return TitleSearch{std::move(variants), std::move(patterns), matcher, caseInsensitive, {}};
}

} // namespace

std::optional<AllyMenuBar> AllyMenuBar::make(std::shared_ptr<AllyApp> app, AXUIElement element) {
    if (roleOf(element) != kAXMenuBarRole) return std::nullopt;
    return AllyMenuBar(std::move(app), std::move(element));
}

std::expected<AllyMenuItem, AllyError> AllyMenuBar::findMenuItem(const std::vector<std::string>& pathSegments,
                                                                 bool isCaseInsensitive) const {
    const auto topLevel = childrenOf(element_);
    if (topLevel.empty() || pathSegments.empty()) return std::unexpected(AllyError::menuItemNotFound);
    AXUIElement current = firstWithTitle(topLevel, titleVariants(pathSegments.front(), isCaseInsensitive), isCaseInsensitive);
    if (!current) return std::unexpected(AllyError::menuItemNotFound);
    for (auto segment = pathSegments.begin() + 1; segment != pathSegments.end(); ++segment) {
        const auto items = menutree::submenuItems(current);
        if (!items || items->empty()) return std::unexpected(AllyError::menuItemNotFound);
        current = firstWithTitle(*items, titleVariants(*segment, isCaseInsensitive), isCaseInsensitive);
        if (!current) return std::unexpected(AllyError::menuItemNotFound);
    }
    auto item = AllyMenuItem::make(app_, current);
    if (!item) return std::unexpected(AllyError::menuItemNotFound);
    return std::move(*item);
}

std::expected<AllyMenuItem, AllyError> AllyMenuBar::findMenuItem(std::string_view title, StringMatcher condition,
                                                                 bool isCaseInsensitive) const {
    const auto topLevel = childrenOf(element_);
    if (topLevel.empty() || trimmingWhitespacesAndNewlines(title).empty())
        return std::unexpected(AllyError::menuItemNotFound);
    TitleSearch search = titleSearch(title, condition, isCaseInsensitive);
    for (const auto& menu : topLevel) {
        if (!search.visits.enter(menu)) {
            if (search.visits.isExhausted()) break;
            continue;
        }
        if (auto found = search.search(menu, 0)) {
            auto item = AllyMenuItem::make(app_, found);
            if (!item) return std::unexpected(AllyError::menuItemNotFound);
            return std::move(*item);
        }
    }
    return std::unexpected(AllyError::menuItemNotFound);
}

AXUIElement AllyMenuBar::findElement(const AXUIElement& in, std::string_view named, StringMatcher matcher,
                                     bool caseInsensitive) const {
    TitleSearch search = titleSearch(named, matcher, caseInsensitive);
    search.visits.enter(in);
    return search.search(in, 0);
}

} // namespace navorel
