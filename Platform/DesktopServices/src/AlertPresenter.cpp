/*
 * Implements alerts two ways: a Qt message box for the application and a recorder for tests, each
 * chosen through the dependency key.
 */
#include "DesktopServices/AlertPresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace navorel {

void LiveAlertPresenter::runModal(const InformationalAlert& alert) {
    // Without a QApplication no box can be shown, so the alert is dropped without notice.
    if (QApplication::instance() == nullptr) return;
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    // Plain text so any markup in the message appears literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    box.addButton(QString::fromStdString(alert.buttonTitle), QMessageBox::AcceptRole);
    box.exec();
}

std::vector<InformationalAlert> FakeAlertPresenter::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void FakeAlertPresenter::runModal(const InformationalAlert& alert) {
    std::lock_guard lock(mutex_);
    // The lock guards shown_, since runModal and shown() may run on different threads.
    shown_.push_back(alert);
}

AlertPresenterKey::Value AlertPresenterKey::liveValue() { return std::make_shared<LiveAlertPresenter>(); }
AlertPresenterKey::Value AlertPresenterKey::testValue() { return std::make_shared<FakeAlertPresenter>(); }

} // namespace navorel
