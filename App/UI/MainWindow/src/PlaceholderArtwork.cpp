/*
 * Paints two pixmaps at runtime with QPainter. One is a 256-pixel app icon: a rainbow cog on a
 * white rounded square. The other is a 480×72 banner with the centred italic text "Made for you".
 * Both are filled transparent first, so everything outside the drawn shapes stays see-through.
 */
#include "MainWindow/PlaceholderArtwork.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace navorel {

QPixmap appIconArtwork() {
    QPixmap pixmap(256, 256);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(220, 220, 220), 4));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
    QConicalGradient colours(128, 128, 0);
    // Seven stops at steps of 1/6 carry hues 0, 60 and so on up to 300, then 360 % 360 = 0 again,
    // so the gradient's ends meet without a seam.
    for (int i = 0; i <= 6; ++i) colours.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 180, 230));
    QPainterPath cog;
    constexpr int teeth = 10;
    // Draws 20 points 18 degrees (π/10) apart, alternating between radius 92 for tooth tips and 72
    // for the roots between them.
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = i * M_PI / teeth;
        const double radius = i % 2 == 0 ? 92 : 72;
        const QPointF point(128 + radius * std::cos(angle), 128 + radius * std::sin(angle));
        if (i == 0) cog.moveTo(point); else cog.lineTo(point);
    }
    cog.closeSubpath();
    // Under OddEvenFill, the region where the circle overlaps the cog is unfilled, which cuts the
    // central hole.
    cog.addEllipse(QPointF(128, 128), 28, 28);
    cog.setFillRule(Qt::OddEvenFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours);
    painter.drawPath(cog);
    return pixmap;
}

QPixmap madeForYouArtwork() {
    QPixmap pixmap(480, 72);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 238, 225));
    painter.drawRoundedRect(QRectF(0, 0, 480, 72), 12, 12);
    painter.setPen(QColor(120, 90, 60));
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setItalic(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 480, 72), Qt::AlignCenter, QStringLiteral("Made for you"));
    return pixmap;
}

} // namespace navorel
