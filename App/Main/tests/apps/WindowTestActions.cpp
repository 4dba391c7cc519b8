/*
 * Carries out the test-only Windows action. perform posts the command text to the main executor
 * and waits for run's answer there, because run works directly on Qt widgets. run splits the text
 * into a verb and up to two words and dispatches to list, tab, press, close or screenshot. list
 * reports each shown top-level window with its size, layout problems and visible text, together
 * with the update controller's changelog state.
 */
#include "WindowTestActions.h"

#include "AutomaticAppUpdates/NavorelVestibar.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "MainWindow/MainWindow.h"
#include "support/LayoutProblems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTextEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <sstream>

namespace navorel::testing {

namespace {

// Returns the first visible top-level widget with this object name, or null when there is none.
// Each caller turns null into a "no shown window" error.
QWidget* shownWindow(const std::string& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName().toStdString() == name) return widget;
    }
    return nullptr;
}

// Every text the window shows, its documents' included.
std::string shownText(const QWidget& window) {
    std::string text;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Skips any child that would stay hidden while the window is shown, such as the pages of
        // tabs that are not selected.
        if (!widget->isVisibleTo(&window)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) text += label->text().toStdString() + '\n';
        if (const auto* document = qobject_cast<const QTextEdit*>(widget)) text += document->toPlainText().toStdString() + '\n';
    }
    return text;
}

// Any changelog state other than the three named ones is reported as "unavailable".
std::string changelogStatus() {
    const auto& status = NavorelVestibar::shared().controller()->state().changelog;
    if (status.is<ChangelogStatus::Unread>()) return "unread";
    if (status.is<ChangelogStatus::Presented>()) return "presented";
    if (status.is<ChangelogStatus::Current>()) return "current";
    return "unavailable";
}

nlohmann::json shownWindows() {
    auto windows = nlohmann::json::array();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Leaves out hidden widgets, non-windows and menu popups, so an open menu is never listed
        // as a window.
        if (!widget->isVisible() || !widget->isWindow() || widget->inherits("QMenu")) continue;
        windows.push_back({{"name", widget->objectName().toStdString()},
                           {"window", static_cast<std::uint64_t>(widget->winId())},
                           {"title", widget->windowTitle().toStdString()},
                           {"minimized", widget->isMinimized()},
                           {"width", widget->width()},
                           {"height", widget->height()},
                           {"problems", layoutProblems(*widget)},
                           {"text", shownText(*widget)}});
    }
    return {{"windows", windows}, {"changelog", changelogStatus()}};
}

std::expected<std::string, std::string> run(const std::string& command) {
    std::istringstream words(command);
    std::string verb, first, second;
    // Missing words stay empty and words after the third are dropped. For example, "tab 2" fills
    // only first, and "screenshot main /tmp/a.png" fills both first and second.
    words >> verb >> first >> second;
    if (verb == "list") return shownWindows().dump();
    if (verb == "tab") {
        RootView* root = MainWindow::shared().rootView();
        if (!root || first.empty()) return std::unexpected("no main window");
        root->tabs()->setCurrentIndex(std::stoi(first));
        return "selected";
    }
    if (verb == "press") {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            // Only the first visible button with this name, in the first visible window that holds
            // one, is clicked, even when several share the name.
            for (auto* button : window->findChildren<QAbstractButton*>(QString::fromStdString(first))) {
                if (!button->isVisible()) continue;
                button->click();
                return "pressed";
            }
        }
        return std::unexpected("no shown button " + first);
    }
    if (verb == "close") {
        QWidget* window = shownWindow(first);
        if (!window) return std::unexpected("no shown window " + first);
        window->close();
        return "closed";
    }
    if (verb == "screenshot") {
        QWidget* window = shownWindow(first);
        if (!window) return std::unexpected("no shown window " + first);
        // QPixmap::save picks the image format from the file name's suffix, because no format is
        // passed.
        if (!window->grab().save(QString::fromStdString(second))) return std::unexpected("cannot write " + second);
        return "saved";
    }
    return std::unexpected("unknown command " + verb);
}

} // namespace

// Blocks until run has finished on the main thread. An error string from run is wrapped in an
// ActionError, and the answer text becomes the intent's result.
std::expected<IntentResult, IntentError> WindowsAction::perform() {
    const std::string text = command.value();
    auto answer = dependency<MainExecutorKey>()->postAndWait([text] { return run(text); });
    if (!answer) return std::unexpected(ActionError{"WindowsError", "failed", answer.error()});
    return IntentResult::result(*answer);
}

void registerWindowTestActions(ActionRegistry& registry) { registry.add<WindowsAction>(); }

} // namespace navorel::testing
