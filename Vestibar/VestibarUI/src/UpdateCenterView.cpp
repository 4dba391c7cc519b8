/*
 * Lays out an update center in one column: a title, a status banner and, when the model offers
 * one, an action button. The view stores availability and configuration and builds an
 * UpdateCenterModel from them in rebuild. rebuild runs at construction, on each availability
 * change and on a locale change. The banner gets the new availability through its own setter, and
 * its time zone is read back here for formatting.
 */
#include "VestibarUI/UpdateCenterView.h"

#include "VestibarUI/UpdateStatusBanner.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace navorel {

UpdateCenterView::UpdateCenterView(UpdateAvailability availability, VestibarUIConfiguration configuration,
                                   std::function<void()> checkForUpdates, QWidget* parent)
    : QWidget(parent), availability_(std::move(availability)), configuration_(std::move(configuration)),
      checkForUpdates_(std::move(checkForUpdates)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    // The style's left layout margin is used on all four sides so the padding is even.
    const int inset = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    column->setContentsMargins(inset, inset, inset, inset);

    title_ = new QLabel(this);
    title_->setObjectName("title");
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    column->addWidget(title_);

    banner_ = new UpdateStatusBanner(availability_, configuration_, this);
    column->addWidget(banner_);
    column->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Column items are now title, banner and stretch, which the button insertion relies on.
    rebuild();
}

void UpdateCenterView::setAvailability(UpdateAvailability availability) {
    availability_ = std::move(availability);
    banner_->setAvailability(availability_);
    rebuild();
}

void UpdateCenterView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) rebuild();
}

void UpdateCenterView::rebuild() {
    model_ = updateCenterModel(availability_, configuration_, checkForUpdates_, {locale(), banner_->environment().timeZone});
    title_->setText(QString::fromStdString(model_.title));
    // The button is recreated on each rebuild, so its click always runs the latest model's action;
    // deleting a null button does nothing.
    delete button_;
    button_ = nullptr;
    // While a check is running the model has no button, so none is shown.
    if (!model_.button) return;
    button_ = new QPushButton(QString::fromStdString(model_.button->title), this);
    button_->setObjectName("actionButton");
    connect(button_, &QPushButton::clicked, button_, [action = model_.button->action] { action(); });
    // Below the banner, before the stretch.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, button_, 0, Qt::AlignLeading);
}

} // namespace navorel
