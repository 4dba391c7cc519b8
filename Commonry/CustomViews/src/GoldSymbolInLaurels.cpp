/*
 * Paints an achievement badge. The leading laurel, the given symbol and the trailing laurel are
 * drawn side by side into an offscreen image, their shapes are filled with a yellow-to-orange
 * gradient, and a dark copy offset by one pixel is drawn underneath as a shadow. The widget has a
 * fixed height and an accessible name built from the label.
 */
#include "CustomViews/GoldSymbolInLaurels.h"

#include "CustomViews/SymbolIcons.h"
#include "Localization/Localization.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace navorel {

namespace {
constexpr int badgeHeight = 36;
constexpr int symbolSide = 28;
} // namespace

GoldSymbolInLaurels::GoldSymbolInLaurels(std::string systemName, std::string label, QWidget* parent)
    : QWidget(parent), systemName_(std::move(systemName)), label_(std::move(label)) {
    setFixedHeight(badgeHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(accessibilityLabel(label_)));
}

std::string GoldSymbolInLaurels::accessibilityLabel(const std::string& label) {
    return withPlaceholdersFilled(
        localized("A compound icon: %@, embedded in laurels", "A compound icon: %@, embedded in laurels",
                  "Accessibility label of a symbol drawn between two laurel branches; %@ names the symbol."),
        {label});
}

// Three symbols side by side take 3 * 28 = 84, plus 8 of margin, giving 92 by 36.
QSize GoldSymbolInLaurels::sizeHint() const { return {3 * symbolSide + 8, badgeHeight}; }

void GoldSymbolInLaurels::paintEvent(QPaintEvent*) {
    // The three symbols form a mask that the gradient fills.
    QImage mask(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // The image holds physical pixels while the painter works in logical ones, so on a 2x screen a
    // 100-wide widget gets a 200-pixel image drawn in 100 logical units.
    mask.setDevicePixelRatio(devicePixelRatioF());
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        const int rowWidth = 3 * symbolSide;
        // The row is centred: in a 100-wide badge x starts at 8, and y is (36 - 28) / 2 = 4.
        int x = (width() - rowWidth) / 2;
        const int y = (badgeHeight - symbolSide) / 2;
        for (const char* name : {"laurel.leading", systemName_.c_str(), "laurel.trailing"}) {
            symbolIcon(name).paint(&painter, QRect(x, y, symbolSide, symbolSide));
            x += symbolSide;
        }
        // SourceIn keeps the gradient only where the symbols left alpha, so the symbols' own
        // colours are replaced by gold.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gold(0, 0, 0, badgeHeight);
        gold.setColorAt(0, QColor(Qt::yellow));
        gold.setColorAt(1, QColor(255, 165, 0));
        painter.fillRect(rect(), gold);
    }
    // The painter above ended with its block, so this copy holds the finished gold shapes.
    QImage shadow = mask;
    {
        QPainter painter(&shadow);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
    }
    QPainter painter(this);
    // The shadow goes first, one pixel right and down, then the gold on top, so only the shadow's
    // edge shows.
    painter.drawImage(QPoint(1, 1), shadow);
    painter.drawImage(QPoint(0, 0), mask);
}

} // namespace navorel
