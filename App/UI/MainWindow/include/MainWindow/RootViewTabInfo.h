#pragma once

#include "State/RootViewTab.h"

#include <QRect>

#include <string>

namespace navorel {

// How the main window shows one tab: its label, symbol and preferred
// content size.
struct RootViewTabInfo {
    std::string label;
    std::string systemImage;
    int preferredWidth = 0;
    int preferredHeight = 0;

    friend bool operator==(const RootViewTabInfo&, const RootViewTabInfo&) = default;
};

// The Home tab reads "Setup" until every browser's permission is settled.
RootViewTabInfo rootViewTabInfo(RootViewTab tab, bool allPermissionsGranted);

// The frame a window takes for a new frame size, keeping its top edge and
// its horizontal centre where they were (screen y grows downwards).
QRect frameKeepingTopAndCentre(const QRect& current, const QSize& targetFrameSize);

} // namespace navorel
