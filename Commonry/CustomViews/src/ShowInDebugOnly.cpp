/*
 * Keeps its content as a child of a zero-size widget that refuses every request to become visible.
 */
#include "CustomViews/ShowInDebugOnly.h"

namespace navorel {

ShowInDebugOnly::ShowInDebugOnly(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    if (content_ != nullptr) content_->setParent(this);
    setFixedSize(0, 0);
    QWidget::setVisible(false);
}

void ShowInDebugOnly::setVisible(bool) { QWidget::setVisible(false); }

} // namespace navorel
