#pragma once

#include "Shell/MenuCommands.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QWidget;

namespace navorel {

// A menu bar with one menu per command menu, for a window of the shell.
QMenuBar* makeMenuBar(const std::vector<CommandMenu>& menus, QWidget* parent = nullptr);

// One menu holding every command menu's items, the menus divided from each
// other, for the tray icon.
std::unique_ptr<QMenu> makeCombinedMenu(const std::vector<CommandMenu>& menus);

// The application's icon in the desktop's tray, with the command menus. A
// desktop without a tray gets none, and nothing else changes: the commands
// stay in the windows' menu bars. Clicking the icon is reopening the
// application.
class ShellTrayIcon {
public:
    ShellTrayIcon(const std::vector<CommandMenu>& menus, std::function<void()> reopen);
    ~ShellTrayIcon();

    bool isShown() const { return icon_ != nullptr; }

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace navorel
