/*
 * Applies policy changes to the Qt application's top-level windows, and on activation raises one
 * window.
 */
#include "DesktopUI/ApplicationPresence.h"

#include <QApplication>
#include <QWidget>

namespace navorel {

void LiveApplicationPresence::setActivationPolicy(ActivationPolicy policy) {
    if (policy == policy_) return;
    policy_ = policy;
    // Only a change to accessory touches windows; a change to regular just records the policy, and
    // with no Qt application there is nothing to hide.
    if (policy != ActivationPolicy::accessory || !qApp) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->hide();
    }
}

void LiveApplicationPresence::activate() {
    if (!qApp) return;
    QWidget* target = QApplication::activeWindow();
    // With no active window, the first visible top-level window is raised instead; with none,
    // nothing happens.
    if (!target) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isWindow()) {
                target = window;
                break;
            }
        }
    }
    if (!target) return;
    target->raise();
    target->activateWindow();
}

} // namespace navorel
