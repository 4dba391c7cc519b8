/*
 * Creates and shows the changelog window on demand for a VestibarController. The first show builds
 * the window from the controller's changelog document and configuration, then places it on screen;
 * later shows reuse it. That build also wires a ChangelogWindowPresentation whose mark-as-read
 * step calls the controller and whose dismissal closes the window. Closing only hides the window,
 * after saving its frame when autosave is set and running onDidClose. visibleScreenFrame,
 * frameDefaults and frameAutosaveName are read only while the window is built, so changes after
 * the first show have no effect.
 */
#include "VestibarUI/VestibarChangelogWindowController.h"

#include "Dependencies/DependencyValues.h"
#include "VestibarUI/ChangelogWindowContent.h"
#include "VestibarUI/WindowFrameAutosave.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace navorel {

// A fixed-size, closable window (no resizing, no minimising) that only hides
// when closed, telling the controller first.
class VestibarChangelogWindowController::Window : public QWidget {
public:
    explicit Window(VestibarChangelogWindowController& owner)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          owner_(owner) {}

    std::optional<WindowFrameAutosave> autosave;

protected:
    // Accepting hides the window; the controller still owns it, so the next show reuses the same
    // content.
    void closeEvent(QCloseEvent* event) override {
        if (autosave) autosave->save(frameGeometry());
        owner_.windowWillClose();
        event->accept();
    }

private:
    VestibarChangelogWindowController& owner_;
};

VestibarChangelogWindowController::VestibarChangelogWindowController(std::shared_ptr<VestibarController> vestibar,
                                                                     QIcon appIcon, std::function<void()> onWillShow,
                                                                     std::function<void()> onDidClose)
    : visibleScreenFrame([]() -> std::optional<QRect> {
          // With no primary screen the window keeps the position Qt gives it.
          const QScreen* screen = QGuiApplication::primaryScreen();
          if (screen == nullptr) return std::nullopt;
          return screen->availableGeometry();
      }),
      frameDefaults(dependency<UserDefaultsKey>()), vestibar_(std::move(vestibar)), appIcon_(std::move(appIcon)),
      onWillShow_(std::move(onWillShow)), onDidClose_(std::move(onDidClose)) {}

VestibarChangelogWindowController::~VestibarChangelogWindowController() = default;

void VestibarChangelogWindowController::show() {
    // A missing controller, document or changelog configuration makes show return silently, and
    // onWillShow does not run.
    if (!window_) {
        if (!vestibar_) return;
        const auto& document = vestibar_->changelogDocument();
        if (!document) return;
        const auto& configuration = vestibar_->configuration().changelog;
        if (!configuration) return;
        makeWindow(*document, *configuration);
    }
    // Runs on every show, also when the window is already visible.
    if (onWillShow_) onWillShow_();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool VestibarChangelogWindowController::isVisible() const { return window_ && window_->isVisible(); }

QWidget* VestibarChangelogWindowController::window() const { return window_.get(); }

ChangelogWindowContent* VestibarChangelogWindowController::content() const {
    // Null until the first successful show.
    return window_ ? window_->findChild<ChangelogWindowContent*>() : nullptr;
}

void VestibarChangelogWindowController::windowWillClose() {
    if (onDidClose_) onDidClose_();
}

void VestibarChangelogWindowController::makeWindow(const ChangelogDocument& document,
                                                   const ChangelogConfiguration& configuration) {
    auto window = std::make_unique<Window>(*this);
    // Closing through the window: nothing happens once the window is gone.
    QPointer<QWidget> dismissTarget(window.get());
    // The mark-as-read lambda holds its own copy of the controller pointer; make_shared gives the
    // shared ownership the presentation's weak_from_this needs.
    presentation_ = std::make_shared<ChangelogWindowPresentation>(
        [vestibar = vestibar_](ChangelogWindowPresentation::Completion done) {
            vestibar->markChangelogRead(std::move(done));
        },
        [dismissTarget] {
            // close() runs closeEvent, so dismissal saves the frame and runs onDidClose just as a
            // user close does.
            if (dismissTarget) dismissTarget->close();
        });

    // Without an icon of its own the window shows the application's, as it
    // stands when the window is first shown.
    const QIcon icon = appIcon_.isNull() ? QGuiApplication::windowIcon() : appIcon_;
    ChangelogWindowContentRecord record{vestibar_->configuration().app.name,
                                        vestibar_->configuration().app.displayVersion,
                                        icon,
                                        document,
                                        configuration.fullReleaseNotesURL,
                                        presentation_};

    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ChangelogWindowContent(std::move(record), window.get()));
    // Fixed size from the content's constants; the window flags omit minimise and maximise
    // buttons.
    window->setFixedSize(ChangelogWindowContent::contentWidth, ChangelogWindowContent::contentHeight);

    // Default placement comes first, from the visible frame, and a restored frame may override it
    // below.
    if (const auto visible = visibleScreenFrame ? visibleScreenFrame() : std::nullopt) {
        window->move(changelogWindowOrigin(*visible));
    }
    window->setObjectName("changelog");
    window->setWindowTitle(QString::fromStdString(vestibar_->configuration().app.name));
    if (!icon.isNull()) window->setWindowIcon(icon);

    // Last, after the placement: a frame the user left the window at wins.
    if (frameAutosaveName) {
        window->autosave.emplace(frameDefaults, *frameAutosaveName);
        std::vector<QRect> screens;
        // The saved frame is checked against the available area of every screen, not only the
        // primary one.
        for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
        // Only the saved position is applied; the size stays fixed.
        if (const auto saved = window->autosave->restoredFrame(screens)) window->move(saved->topLeft());
    }
    // From here on show reuses this window and does not reread the document.
    window_ = std::move(window);
}

} // namespace navorel
