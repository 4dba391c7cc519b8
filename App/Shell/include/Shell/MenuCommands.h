#pragma once

#include "Shell/ShellHooks.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// One entry of a command menu: an item with its title and operation, or a
// divider (no title, no operation).
struct MenuCommand {
    std::string title;
    std::function<void()> action;

    bool isDivider() const { return title.empty(); }
};

// One menu of the application's commands. The menu bar shows each as a menu
// of its own; the tray icon's menu shows them one after the other.
struct CommandMenu {
    std::string title;
    std::vector<MenuCommand> items;
};

// The address the Help menu's links share.
inline constexpr std::string_view makerWebsite = "https://fernquill.com";

// The application's menu commands: the application menu with the update
// check, the window menu with the main window, and the Help menu with three
// links, a divider, the version history, a divider and the contact item.
// Titles are localised when the menus are made.
std::vector<CommandMenu> makeMenuCommands(const ShellHooks& hooks);

// What the contact item does: builds the support report and offers it by
// mail through the shared diagnostics manager; without one, the feedback mail
// alone. Main executor only.
void contactAuthor();

} // namespace navorel
