#include "QtTestSupport/QtTestApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <cstdlib>

namespace navorel {

void ensureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "navorel-tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: widgets of every test belong to it.
    new QApplication(argc, argv);
}

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace navorel
