/*
 * Finds menu items in a program's menu bar, either by a path of titles or by a single title
 * searched depth-first through all the menus. Both ways read the tree through menutree. A title
 * search is prepared once by titleSearch: it builds the title variants and, in regex mode,
 * compiles them. Its visit budget stops the walk on repeats, on exhaustion or when time runs out.
 * An element matched by a lookup is wrapped as an AllyMenuItem only if it still has a menu role.
 */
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
    // The exact condition is used whatever the caller's matcher, so this never runs a regular
    // expression.
    return std::ranges::any_of(variants, [&](const std::string& variant) {
        return isLike(title, variant, StringMatcher::exact, isCaseInsensitive);
    });
}

// Takes the first element in order whose visible title equals a variant; a later sibling with the
// same title is never reached, and no match gives null.
AXUIElement firstWithTitle(const std::vector<AXUIElement>& elements, const std::vector<std::string>& variants,
                           bool isCaseInsensitive) {
    for (const auto& element : elements) {
        if (equalsAnyVariant(menutree::visibleTitle(element), variants, isCaseInsensitive)) return element;
    }
    return nullptr;
}

// What ends a lookup before it looked at everything: a title filter that
// gives no answer, or the lookup's time running out.
AllyError unansweredSearch(TitleRegexError error) {
    // Both compile failures and match failures arrive as TitleRegexError and keep their cause.
    return error == TitleRegexError::invalid ? AllyError::titleFilterInvalid : AllyError::titleFilterTimedOut;
}

// Holds one lookup's state; visits is shared by every recursive call, so its limits apply to the
// whole lookup, not to each menu.
struct TitleSearch {
    std::vector<std::string> variants;
    // What the matching mode tests: the variants, except that a regular
    // expression keeps the user's letter case and matches case-insensitively
    // by the engine's flag; each expression is compiled once.
    std::vector<std::string> patterns;
    std::vector<TitleRegex> expressions;
    StringMatcher matcher;
    bool isCaseInsensitive;
    menutree::Visits visits;

    // Outside regex mode, any pattern that is like the title is a match. In regex mode,
    // expressions are tried in order and the first one that gives no answer ends the lookup, even
    // if a later one would have matched.
    std::expected<bool, AllyError> matches(const std::string& title) const {
        if (matcher != StringMatcher::regex) {
            return std::ranges::any_of(
                patterns, [&](const std::string& pattern) { return isLike(title, pattern, matcher, isCaseInsensitive); });
        }
        for (const auto& expression : expressions) {
            const auto found = expression.finds(title);
            if (!found) return std::unexpected(unansweredSearch(found.error()));
            if (*found) return true;
        }
        return false;
    }

    // Null when nothing below matches.
    std::expected<AXUIElement, AllyError> search(const AXUIElement& element, int depth) {
        // The element itself is compared by equality with the variants before its items, so an
        // exact title match is returned whatever the matcher.
        if (equalsAnyVariant(menutree::visibleTitle(element), variants, isCaseInsensitive)) return element;
        // The depth cap stops the walk without an error, so a very deep match comes back as not
        // found.
        if (depth >= menutree::maximumDepth) return nullptr;
        const auto items = menutree::submenuItems(element);
        if (!items) return nullptr;
        for (const auto& item : *items) {
            // An item that was already seen is skipped; once the budget is exhausted, the whole
            // branch returns null and notFound reports why.
            if (!visits.enter(item)) {
                if (visits.isExhausted()) return nullptr;
                continue;
            }
            // Items are tested with the chosen matcher, while the element passed in was tested
            // only by equality above.
            const auto matched = matches(menutree::visibleTitle(item));
            if (!matched) return std::unexpected(matched.error());
            if (*matched) return item;
            auto found = search(item, depth + 1);
            // An error or a found element goes straight up; only "nothing here" moves on to the
            // next sibling.
            if (!found || *found) return found;
            if (visits.isExhausted()) return nullptr;
        }
        return nullptr;
    }

    // What a search that found nothing ends with.
    AllyError notFound() const {
        return visits.isOutOfTime() ? AllyError::menuLookupTimedOut : AllyError::menuItemNotFound;
    }
};

// In modes other than regex, the variants double as the patterns and no expressions are built. In
// regex mode, the first variant that does not compile fails the whole search before any menu is
// read.
std::expected<TitleSearch, AllyError> titleSearch(std::string_view named, StringMatcher matcher, bool caseInsensitive) {
    auto variants = titleVariants(named, caseInsensitive);
    if (matcher != StringMatcher::regex) return TitleSearch{variants, variants, {}, matcher, caseInsensitive, {}};
    std::vector<TitleRegex> expressions;
    for (const auto& pattern : titleVariants(named, false)) {
        auto compiled = TitleRegex::compile(pattern, caseInsensitive);
        if (!compiled) return std::unexpected(unansweredSearch(compiled.error()));
        expressions.push_back(std::move(*compiled));
    }
    return TitleSearch{std::move(variants), {}, std::move(expressions), matcher, caseInsensitive, {}};
}

} // namespace

std::optional<AllyMenuBar> AllyMenuBar::make(std::shared_ptr<AllyApp> app, AXUIElement element) {
    // An element whose role is not the menu bar role gives no AllyMenuBar.
    if (roleOf(element) != kAXMenuBarRole) return std::nullopt;
    return AllyMenuBar(std::move(app), std::move(element));
}

// Resolves one segment per level: the first segment among the top-level items, then each later
// segment among the sub-menu items of the previous match. An empty bar or an empty path, a missing
// sub menu or an unmatched segment all give menuItemNotFound.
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
    // A title that is blank after trimming is rejected before any search is prepared.
    if (topLevel.empty() || trimmingWhitespacesAndNewlines(title).empty())
        return std::unexpected(AllyError::menuItemNotFound);
    auto search = titleSearch(title, condition, isCaseInsensitive);
    if (!search) return std::unexpected(search.error());
    // Top-level menus go through the same visit budget as everything below them, so a repeated or
    // over-budget menu is skipped or ends the loop.
    for (const auto& menu : topLevel) {
        if (!search->visits.enter(menu)) {
            if (search->visits.isExhausted()) break;
            continue;
        }
        const auto found = search->search(menu, 0);
        if (!found) return std::unexpected(found.error());
        // The first match in depth-first order wins; the wrapper can still fail if the element has
        // no menu role.
        if (*found) {
            auto item = AllyMenuItem::make(app_, *found);
            if (!item) return std::unexpected(AllyError::menuItemNotFound);
            return std::move(*item);
        }
    }
    return std::unexpected(search->notFound());
}

std::expected<AXUIElement, AllyError> AllyMenuBar::findElement(const AXUIElement& in, std::string_view named,
                                                               StringMatcher matcher, bool caseInsensitive) const {
    auto search = titleSearch(named, matcher, caseInsensitive);
    if (!search) return std::unexpected(search.error());
    // The starting element is registered first, so the walk below does not enter it a second time;
    // its result is ignored.
    search->visits.enter(in);
    auto found = search->search(in, 0);
    // An empty result becomes menuItemNotFound or menuLookupTimedOut; errors and found elements
    // pass through unchanged.
    if (found && !*found) return std::unexpected(search->notFound());
    return found;
}

} // namespace navorel
