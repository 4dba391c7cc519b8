#pragma once

#include <QIcon>

namespace navorel {

// The icon the desktop entry names: the icon theme's when the application is
// installed, else the same drawing from the application's resources (the
// build tree). A null icon when neither is there. Needs the Qt application.
QIcon applicationIcon();

} // namespace navorel
