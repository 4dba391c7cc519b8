#pragma once

#include "AllyKit/AllyApp.h"
#include "AllyKit/AllyError.h"
#include "AllyKit/AllyMenuItem.h"
#include "AllyKit/StringMatcher.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// An application's menu bar and the lookups in it. Titles read from the
// menus are never trimmed; the user's titles are (see `titleVariants`).
//
// Another application's menus are outside input: whatever their shape (a
// cycle, thousands of items, any depth), a lookup ends in bounded time: with
// an item, `menuItemNotFound`, or `menuLookupTimedOut` when its time ran out.
// A title filter that is a regular expression ends it with
// `titleFilterInvalid` when it does not compile and `titleFilterTimedOut`
// when matching a title takes too long; neither passes for "not found".
class AllyMenuBar final : public AllyHelpersProtocol {
public:
    // None unless the element is a menu bar.
    static std::optional<AllyMenuBar> make(std::shared_ptr<AllyApp> app, AXUIElement element);

    const std::shared_ptr<AllyApp>& app() const { return app_; }
    const AXUIElement& element() const override { return element_; }

    // Walks down one level per segment: the first top-level menu whose title
    // equals the first segment, then in its submenu the first item equal to
    // the next, and so on. Never backtracks.
    std::expected<AllyMenuItem, AllyError> findMenuItem(const std::vector<std::string>& pathSegments,
                                                        bool isCaseInsensitive) const;

    // The first item in menu order (each top-level menu by its own title,
    // then its items by `condition`, each item followed at once by its
    // submenu) whose title matches.
    std::expected<AllyMenuItem, AllyError> findMenuItem(std::string_view title, StringMatcher condition,
                                                        bool isCaseInsensitive) const;

    // The search of one element: itself when its title equals the name, else
    // the first match below it; `menuItemNotFound` when there is none.
    std::expected<AXUIElement, AllyError> findElement(const AXUIElement& in, std::string_view named, StringMatcher matcher,
                                                      bool caseInsensitive) const;

private:
    AllyMenuBar(std::shared_ptr<AllyApp> app, AXUIElement element) : app_(std::move(app)), element_(std::move(element)) {}

    std::shared_ptr<AllyApp> app_;
    AXUIElement element_;
};

} // namespace navorel
