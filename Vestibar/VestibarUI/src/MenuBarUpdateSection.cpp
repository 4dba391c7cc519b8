/*
 * Keeps at most one menu action, built from the current update availability, in a menu just before
 * a given action. Each availability change rebuilds: the old action is deleted, and a new one is
 * inserted only when menuBarUpdateItem yields an item and the menu still exists.
 */
#include "VestibarUI/MenuBarUpdateSection.h"

#include "CustomViews/SymbolIcons.h"

#include <QAction>
#include <QMenu>

namespace navorel {

MenuBarUpdateSection::MenuBarUpdateSection(QMenu* menu, UpdateAvailability availability,
                                           VestibarUIConfiguration configuration, QAction* before)
    : menu_(menu), before_(before), availability_(std::move(availability)), configuration_(std::move(configuration)) {
    rebuild();
}

// The section deletes its action itself, although the menu is its Qt parent.
MenuBarUpdateSection::~MenuBarUpdateSection() { delete action_.data(); }

void MenuBarUpdateSection::setAvailability(UpdateAvailability availability) {
    availability_ = std::move(availability);
    rebuild();
}

void MenuBarUpdateSection::rebuild() {
    delete action_.data();
    action_ = nullptr;
    const auto item = menuBarUpdateItem(availability_, configuration_);
    // No item for this state, so the menu shows nothing from this section.
    if (!item || menu_.isNull()) return;
    auto* action = new QAction(QString::fromStdString(item->title), menu_);
    if (item->symbolName) action->setIcon(symbolIcon(*item->symbolName));
    action->setEnabled(item->isEnabled);
    if (item->action) QObject::connect(action, &QAction::triggered, action, [run = item->action] { run(); });
    // A null before_ appends the action at the end of the menu.
    menu_->insertAction(before_.data(), action);
    action_ = action;
}

} // namespace navorel
