/*
 * Counts the pixels of a widget's current rendering that are close to pure red.
 */
#include "QtTestSupport/PaintedPixels.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace navorel {

int paintedRedPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            // Uses thresholds, not exact red: (230, 40, 30) counts, while (230, 90, 30) does not.
            if (color.red() > 200 && color.green() < 60 && color.blue() < 60) ++count;
        }
    return count;
}

} // namespace navorel
