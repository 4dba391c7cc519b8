/*
 * Builds the inner widget of an update status banner from an UpdateStatusBannerModel and hosts it
 * in a group box. makeUpdateStatusContent picks one of three arrangements from the model's layout:
 * a message above a default install button, or a row with a busy indicator or a symbol beside the
 * message. The banner recomputes its model from stored availability, configuration and environment
 * whenever availability, time zone or locale changes. It then deletes the old content and adds the
 * new content to the layout made in its constructor.
 */
#include "VestibarUI/UpdateStatusBanner.h"

#include "CustomViews/Symbol.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace navorel {

namespace {

QProgressBar* smallSpinner(QWidget* parent) {
    auto* spinner = new QProgressBar(parent);
    spinner->setObjectName("spinner");
    // A range of 0 to 0 turns the progress bar into an indeterminate busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 12);
    return spinner;
}

QLabel* messageLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setObjectName("message");
    // Plain text keeps model text such as version strings from being read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

QWidget* makeUpdateStatusContent(const UpdateStatusBannerModel& model, QWidget* parent) {
    using Layout = UpdateStatusBannerModel::Layout;
    auto* content = new QWidget(parent);
    if (model.layout == Layout::installable) {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(messageLabel(model.message, content));
        // Without a model button the button still appears, with an empty title and no click
        // handler.
        auto* button = new QPushButton(QString::fromStdString(model.button ? model.button->title : ""), content);
        button->setObjectName("installButton");
        // Default makes the install button respond to Enter in the enclosing dialog.
        button->setDefault(true);
        if (model.button) QObject::connect(button, &QPushButton::clicked, button, [action = model.button->action] { action(); });
        column->addWidget(button, 0, Qt::AlignLeading);
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return content;
    }
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    if (model.layout == Layout::progress) {
        row->addWidget(smallSpinner(content), 0, Qt::AlignVCenter);
    } else {
        auto* symbol = new Symbol(model.symbolName, content);
        symbol->setObjectName("symbol");
        row->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    // Stretch factor 1 gives the message all spare width, so long text wraps beside the fixed-size
    // icon.
    row->addWidget(messageLabel(model.message, content), 1, Qt::AlignVCenter);
    return content;
}

UpdateStatusBanner::UpdateStatusBanner(UpdateAvailability availability, VestibarUIConfiguration configuration,
                                       QWidget* parent)
    : QGroupBox(parent), availability_(std::move(availability)), configuration_(std::move(configuration)) {
    // The layout installs itself on the box; rebuild reaches it through layout().
    new QVBoxLayout(this);
    rebuild();
}

void UpdateStatusBanner::setAvailability(UpdateAvailability availability) {
    availability_ = std::move(availability);
    rebuild();
}

void UpdateStatusBanner::setTimeZone(QTimeZone timeZone) {
    timeZone_ = std::move(timeZone);
    rebuild();
}

// The locale is the widget's own, which Qt inherits from the parent unless set directly.
VestibarUIEnvironment UpdateStatusBanner::environment() const { return {locale(), timeZone_}; }

void UpdateStatusBanner::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) rebuild();
}

void UpdateStatusBanner::rebuild() {
    model_ = updateStatusBannerModel(availability_, configuration_, environment());
    delete content_;
    content_ = makeUpdateStatusContent(model_, this);
    layout()->addWidget(content_);
    // Installable banners grow horizontally and others keep their preferred width; height is fixed
    // in every layout.
    setSizePolicy(model_.layout == UpdateStatusBannerModel::Layout::installable ? QSizePolicy::Expanding
                                                                                : QSizePolicy::Preferred,
                  QSizePolicy::Fixed);
}

} // namespace navorel
