/*
 * Layout helpers for Qt widgets that adjust size policies and bounds, wrap content in a scroll
 * area, or attach an event filter that acts on the first Show event. All but `embedInScrollView`
 * change and return the widget they are given, so they can be chained.
 */
#include "ViewExtensions/ViewExtensions.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace navorel {

namespace {

class AppearOnceFilter : public QObject {
public:
    // Parented to the watched view, so Qt deletes the filter along with it.
    AppearOnceFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !performed_) {
            performed_ = true;
            action_();
        }
        // Returns the base result, false, so the Show event still reaches the view.
        return QObject::eventFilter(watched, event);
    }

private:
    bool performed_ = false;
    std::function<void()> action_;
};

// Keeps its content at least as tall as the visible part of the scroll area.
class FillingContainer : public QWidget {
public:
    // The layout fills the container, which the scroll area stretches to the viewport; `alignment`
    // places content that is shorter than that.
    FillingContainer(QWidget* content, Qt::Alignment alignment) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content, 0, alignment);
    }
};

} // namespace

QWidget* fullWidth(QWidget* view) {
    view->setMinimumWidth(0);
    view->setMaximumWidth(QWIDGETSIZE_MAX);
    QSizePolicy policy = view->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    view->setSizePolicy(policy);
    return view;
}

QLabel* multilineText(QLabel* label) {
    label->setWordWrap(true);
    QSizePolicy policy = label->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    // Height-for-width lets layouts give the wrapped label the height its lines need at its given
    // width; Fixed keeps it from growing beyond that.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QLabel* fullWidthMultilineText(QLabel* label) {
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    label->setSizePolicy(policy);
    return multilineText(label);
}

QWidget* embedInScrollView(QWidget* view, bool shouldEmbed, Qt::Alignment alignment) {
    if (!shouldEmbed) return view;
    auto* scrollArea = new QScrollArea;
    // A resizable widget lets the container grow to the viewport's size, which the filling depends
    // on.
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollArea->setWidget(new FillingContainer(view, alignment));
    return scrollArea;
}

QWidget* onAppearOnce(QWidget* view, std::function<void()> action) {
    view->installEventFilter(new AppearOnceFilter(view, std::move(action)));
    return view;
}

} // namespace navorel
