/*
 * Turns command menus into Qt widgets: a menu bar with one menu per command menu, a single
 * combined menu, and a tray icon that uses the combined menu as its context menu. All three go
 * through addItems, which turns a divider into a separator and any other item into an action whose
 * trigger runs its operation.
 */
#include "Shell/CommandMenus.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QSystemTrayIcon>

namespace navorel {

namespace {

void addItems(QMenu& menu, const std::vector<MenuCommand>& items) {
    for (const auto& item : items) {
        if (item.isDivider()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.title));
        // The operation is copied into the slot, so the action keeps working after the command
        // vector is gone. An empty operation makes the item do nothing.
        QObject::connect(action, &QAction::triggered, [operation = item.action] {
            if (operation) operation();
        });
    }
}

} // namespace

QMenuBar* makeMenuBar(const std::vector<CommandMenu>& menus, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    for (const auto& menu : menus) addItems(*bar->addMenu(QString::fromStdString(menu.title)), menu.items);
    return bar;
}

std::unique_ptr<QMenu> makeCombinedMenu(const std::vector<CommandMenu>& menus) {
    auto combined = std::make_unique<QMenu>();
    for (const auto& menu : menus) {
        // A separator is added only when something is already in the menu, so separators fall
        // between menus and the combined menu never starts with one.
        if (!combined->isEmpty()) combined->addSeparator();
        addItems(*combined, menu.items);
    }
    return combined;
}

ShellTrayIcon::ShellTrayIcon(const std::vector<CommandMenu>& menus, std::function<void()> reopen) {
    // Without a system tray, both pointers stay null and nothing is shown.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    menu_ = makeCombinedMenu(menus);
    icon_ = std::make_unique<QSystemTrayIcon>(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    icon_->setToolTip(QApplication::applicationName());
    icon_->setContextMenu(menu_.get());
    // Only a plain click reopens the window. The context menu is left to the menu set above.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [reopen = std::move(reopen)](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && reopen) reopen();
    });
    icon_->show();
}

ShellTrayIcon::~ShellTrayIcon() = default;

} // namespace navorel
