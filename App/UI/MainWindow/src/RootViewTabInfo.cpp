/*
 * Gives each root tab its label, symbol name and preferred content size. The home tab's label
 * reads "Setup" until all permissions are granted. frameKeepingTopAndCentre places a frame of a
 * new size so its top edge and horizontal centre stay where they were.
 */
#include "MainWindow/RootViewTabInfo.h"

#include "Localization/Localization.h"

namespace navorel {

RootViewTabInfo rootViewTabInfo(RootViewTab tab, bool allPermissionsGranted) {
    switch (tab) {
    case RootViewTab::home:
        return {allPermissionsGranted ? localized("ui.root.tab.home", "Home") : localized("ui.root.tab.setup", "Setup"),
                "house", 620, 500};
    case RootViewTab::docsLinks: return {localized("ui.root.tab.docs", "Docs"), "book", 620, 650};
    case RootViewTab::about: return {localized("ui.root.tab.about", "About"), "info.circle", 620, 500};
    }
    // Reached only for a value outside the enumerators handled above; it returns a
    // default-constructed info.
    return {};
}

QRect frameKeepingTopAndCentre(const QRect& current, const QSize& target) {
    // Integer halving. For example, going from 450 to 620 gives dw = 170 and moves x from 100 to
    // 15.
    const int dw = target.width() - current.width();
    return QRect(QPoint(current.x() - dw / 2, current.y()), target);
}

} // namespace navorel
