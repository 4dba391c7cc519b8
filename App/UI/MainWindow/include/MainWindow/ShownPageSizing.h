#pragma once

#include <QSizePolicy>
#include <QWidget>

namespace navorel {

// A tab widget or stacked widget is as large as its largest page; a window
// sized for the page it shows lets only that page claim room. `Pages` is
// either kind of widget.
template <class Pages>
void letOnlyShownPageClaimRoom(Pages& pages) {
    for (int i = 0; i < pages.count(); ++i) {
        const auto policy = i == pages.currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pages.widget(i)->setSizePolicy(policy, policy);
    }
}

} // namespace navorel
