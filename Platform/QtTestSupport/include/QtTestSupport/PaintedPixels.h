#pragma once

class QWidget;

namespace navorel {

// How many pixels of the widget as painted now are a pure red. Tests show
// red content (a red image file, red text) that must not appear, and count
// what did.
int paintedRedPixels(QWidget* widget);

} // namespace navorel
