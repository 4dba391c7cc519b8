#pragma once

#include "AllyKit/AllyApp.h"
#include "AllyKit/AllyError.h"
#include "AllyKit/StringMatcher.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

class AllyMenuBar;

// One found menu item (or menu bar item, or menu): where it is and how to
// press it. Its path is read when it is made.
class AllyMenuItem final : public AllyHelpersProtocol {
public:
    // None unless the element is a menu, menu bar item or menu item.
    static std::optional<AllyMenuItem> make(std::shared_ptr<AllyApp> app, AXUIElement element);

    const std::shared_ptr<AllyApp>& app() const { return app_; }
    const AXUIElement& element() const override { return element_; }
    // The segments joined by " > ".
    const std::string& path() const { return path_; }
    // The titles from the top menu down to the item; blank-titled menus on
    // the way are left out, the item's own title always stays.
    const std::vector<std::string>& pathSegments() const { return pathSegments_; }
    // Whether the item opens a submenu.
    bool isSubMenu() const { return isSubMenu_; }

    // Read afresh on every call; false when unreadable.
    bool isEnabled() const;

    // Opens the item's submenu first when it has one, then presses it.
    // Reports nothing.
    void click() const;

    using MenuBarLookup = std::function<std::expected<AllyMenuItem, AllyError>(const AllyMenuBar&)>;

    // A lookup in the menu bar of a fresh handle of `app`: the menu bar's
    // errors (`appHasNoMenuBar`, `appNotResponding`, `appQuit`), the
    // lookup's, except that a program that quit or stopped answering during
    // the lookup says so rather than `menuItemNotFound`.
    static std::expected<AllyMenuItem, AllyError> lookUp(const std::shared_ptr<RunningApplication>& app,
                                                         const MenuBarLookup& lookup);

    // The lookups the menu actions make, each through `lookUp`.

    // By title with a matching mode: the first match in menu order, each
    // menu searched depth first.
    static std::expected<AllyMenuItem, AllyError> fromTitle(std::shared_ptr<RunningApplication> app, std::string_view title,
                                                            bool isCaseInsensitive, StringMatcher condition);
    // By a path such as "Format > Font > Bold" (see `splitMenuPath`).
    static std::expected<AllyMenuItem, AllyError> fromPath(std::shared_ptr<RunningApplication> app, std::string_view path,
                                                           bool isCaseInsensitive);
    // By segments; absent and blank ones are dropped, the others kept as given.
    static std::expected<AllyMenuItem, AllyError> fromPathSegments(std::shared_ptr<RunningApplication> app,
                                                                   const std::vector<std::optional<std::string>>& pathSegments,
                                                                   bool isCaseInsensitive);

private:
    AllyMenuItem(std::shared_ptr<AllyApp> app, AXUIElement element);

    std::shared_ptr<AllyApp> app_;
    AXUIElement element_;
    std::string path_;
    std::vector<std::string> pathSegments_;
    bool isSubMenu_ = false;
};

} // namespace navorel
