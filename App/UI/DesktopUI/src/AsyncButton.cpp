/*
 * Pairs a push button with an indeterminate progress bar and starts the action on each click or
 * trigger. The running flag, set in trigger and cleared in finish, blocks a second run until the
 * action calls back.
 */
#include "DesktopUI/AsyncButton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace navorel {

AsyncButton::AsyncButton(const std::string& label, Action action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
    progress_ = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator with no fill level.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(48);
    progress_->setVisible(false);
    button_ = new QPushButton(QString::fromStdString(label), this);
    button_->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(progress_);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] { trigger(); });
}

void AsyncButton::trigger() {
    if (running_ || !action_) return;
    running_ = true;
    button_->setEnabled(false);
    progress_->setVisible(true);
    // The finished callback may be called after the button is gone; the QPointer is then null and
    // the call does nothing.
    QPointer<AsyncButton> self(this);
    action_([self] {
        if (self) self->finish();
    });
}

void AsyncButton::finish() {
    running_ = false;
    button_->setEnabled(true);
    progress_->setVisible(false);
}

} // namespace navorel
