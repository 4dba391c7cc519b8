/*
 * Support for widget tests: one process-wide QApplication on the offscreen platform, event polling
 * with a deadline, forced text layout, and a private XDG runtime folder. ensureQtApplication must
 * run before any widget is made. It sets QT_QPA_PLATFORM and the runtime folder before
 * QApplication is constructed, because Qt reads both at startup.
 */
#include "QtTestSupport/QtTestApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include <cstdlib>
#include <string>
#include <system_error>

namespace navorel {

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "navorel-runtime-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700. If it fails, the
    // environment is left alone and folder_ stays empty.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
}

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
    // Only a folder this object made is removed; when the variable was already set, there is
    // nothing to undo.
    if (folder_.empty()) return;
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void ensureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Removed when the process ends, after the last test.
    static PrivateRuntimeFolder runtimeFolder;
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
        // Handles events for at most 20 ms, then sleeps 5 ms, so a condition waiting on other
        // threads is not polled in a tight loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void layOutWholeText(QTextEdit* view) {
    QCoreApplication::processEvents();
    QTextDocument* document = view->document();
    // The layout reaches a block only when asked for it.
    document->documentLayout()->blockBoundingRect(document->lastBlock());
}

} // namespace navorel
