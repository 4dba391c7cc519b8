/*
 * Shows a symbol icon as a pixmap as tall as a line of the label's font, redrawn when the font or
 * style changes.
 */
#include "CustomViews/Symbol.h"

#include "CustomViews/SymbolIcons.h"

#include <QEvent>
#include <QFontMetrics>

namespace navorel {

Symbol::Symbol(std::string systemName, QWidget* parent) : QLabel(parent), systemName_(std::move(systemName)) {
    setAlignment(Qt::AlignCenter);
    refresh();
}

void Symbol::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) refresh();
}

void Symbol::refresh() {
    // With a 14-pixel line height the icon is drawn at 14 by 14.
    const int side = QFontMetrics(font()).height();
    setPixmap(symbolIcon(systemName_).pixmap(side, side));
}

} // namespace navorel
