/*
 * Walks every descendant that is visible within the window and shows content, and works out the
 * part of it the window shows. It reports texts cut short, widgets clipped by an ancestor outside
 * any scroll area, and pairs of such widgets whose shown parts intersect, skipping pairs where one
 * contains the other.
 */
#include "support/LayoutProblems.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

namespace navorel::testing {

namespace {

// The widgets that show a text or a picture to the person.
bool showsContent(const QWidget* widget) {
    // A label counts only with text or a picture; buttons, line edits and text edits count even
    // when empty.
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return !label->text().isEmpty() || !label->pixmap().isNull();
    }
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

QString describe(const QWidget* widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (text.isEmpty()) text = widget->objectName();
    // Texts over 40 characters keep their first 40 plus an ellipsis, so each problem line stays
    // short.
    if (text.size() > 40) text = text.left(40) + QStringLiteral("…");
    // A label reading Edge is described as QLabel "Edge".
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

// The part of the widget that its window shows: inside every ancestor.
QRect shownRect(const QWidget* widget, const QWidget& window, QRect* whole) {
    *whole = QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    // Each ancestor up to the window trims the rectangle: a label at x 180, 60 wide, in a 200-wide
    // window is shown from 180 to 200.
    QRect shown = *whole;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        shown &= QRect(ancestor->mapTo(&window, QPoint(0, 0)), ancestor->size());
        // Stopping at the window keeps the window's own parents from trimming.
        if (ancestor == &window) break;
    }
    return shown;
}

// A text that needs more room than its widget has.
bool isCutShort(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty()) return false;
        // A wrapped label is judged by the height its width needs; an unwrapped one by both sides
        // of its minimum size hint.
        if (label->wordWrap()) return label->height() < label->heightForWidth(label->width());
        return label->width() < label->minimumSizeHint().width() || label->height() < label->minimumSizeHint().height();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty()) return false;
        const QSize needed = button->minimumSizeHint();
        return button->width() < needed.width() || button->height() < needed.height();
    }
    return false;
}

bool isInside(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        if (at == ancestor) return true;
    }
    return false;
}

bool insideScrollArea(const QWidget* widget) {
    for (const QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        if (at->inherits("QAbstractScrollArea")) return true;
    }
    return false;
}

} // namespace

std::vector<std::string> layoutProblems(const QWidget& window) {
    struct Shown {
        const QWidget* widget;
        QRect rect;
    };
    std::vector<Shown> shown;
    std::vector<std::string> problems;
    // findChildren searches recursively, so widgets nested in containers are checked too.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !showsContent(widget)) continue;
        QRect whole;
        const QRect rect = shownRect(widget, window, &whole);
        // Scrolled out of sight is not cut off.
        if (rect.isEmpty()) continue;
        // A text cut short is not also reported as cut off, but it still takes part in the overlap
        // check.
        if (isCutShort(widget)) problems.push_back((describe(widget) + " is cut short").toStdString());
        // What a scroll area holds is seen by scrolling.
        else if (rect != whole && !insideScrollArea(widget)) {
            problems.push_back((describe(widget) + " is cut off at the window's edge").toStdString());
        }
        shown.push_back({widget, rect});
    }
    // Each unordered pair is compared once.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const auto& a = shown[i];
            const auto& b = shown[j];
            // A widget always shares area with a widget it lies inside, so such pairs are not
            // overlaps.
            if (isInside(a.widget, b.widget) || isInside(b.widget, a.widget)) continue;
            if (a.rect.intersects(b.rect)) {
                problems.push_back((describe(a.widget) + " overlaps " + describe(b.widget)).toStdString());
            }
        }
    }
    return problems;
}

} // namespace navorel::testing
