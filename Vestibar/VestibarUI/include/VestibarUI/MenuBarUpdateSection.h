#pragma once

#include "VestibarUI/UpdateViewModels.h"

#include <QPointer>

class QAction;
class QMenu;

namespace navorel {

// The update item of a host's menu: "Install Version …" while a release is
// on offer, an inactive "Checking for Updates" or "Update Check Failed"
// item, and nothing otherwise. It keeps its one item at the place in the
// menu where it was made.
class MenuBarUpdateSection {
public:
    // The item goes before `before`, or at the end when it is null.
    MenuBarUpdateSection(QMenu* menu, UpdateAvailability availability, VestibarUIConfiguration configuration,
                         QAction* before = nullptr);
    ~MenuBarUpdateSection();
    MenuBarUpdateSection(const MenuBarUpdateSection&) = delete;
    MenuBarUpdateSection& operator=(const MenuBarUpdateSection&) = delete;

    void setAvailability(UpdateAvailability availability);

    // None while the section adds nothing.
    QAction* action() const { return action_; }

private:
    void rebuild();

    QPointer<QMenu> menu_;
    QPointer<QAction> before_;
    UpdateAvailability availability_;
    VestibarUIConfiguration configuration_;
    QPointer<QAction> action_;
};

} // namespace navorel
