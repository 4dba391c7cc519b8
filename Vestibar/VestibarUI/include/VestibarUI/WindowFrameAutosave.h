#pragma once

#include "UserDefaults/UserDefaults.h"

#include <QRect>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// A window's frame kept under its autosave name in the user defaults, so
// the window comes back where the user left it.
class WindowFrameAutosave {
public:
    WindowFrameAutosave(std::shared_ptr<UserDefaults> defaults, std::string name);

    // "Window Frame <name>"
    std::string key() const { return "Window Frame " + name_; }
    const std::string& name() const { return name_; }

    void save(const QRect& frame);
    // The kept frame when it still overlaps one of `screens`, so a window is
    // never restored onto a screen that went away.
    std::optional<QRect> restoredFrame(const std::vector<QRect>& screens) const;

private:
    std::shared_ptr<UserDefaults> defaults_;
    std::string name_;
};

// Where the changelog window's frame goes on a screen whose visible area is
// `visibleFrame`: 200 points right of its left edge, its top 100 points below
// the area's top.
QPoint changelogWindowOrigin(const QRect& visibleFrame);

} // namespace navorel
