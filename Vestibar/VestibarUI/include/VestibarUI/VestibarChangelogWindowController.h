#pragma once

#include "UserDefaults/UserDefaults.h"
#include "Vestibar/VestibarController.h"
#include "VestibarUI/ChangelogWindowPresentation.h"

#include <QIcon>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace navorel {

class ChangelogWindowContent;

// The library's one changelog ("What's New") window. It is made on the first
// `show()` that finds a loaded changelog and a changelog configuration, and
// kept for the rest of the process: closing only hides it, and every later
// `show()` brings the same window back. Main thread only.
class VestibarChangelogWindowController {
public:
    // A null `appIcon` stands for the application's window icon.
    VestibarChangelogWindowController(std::shared_ptr<VestibarController> vestibar, QIcon appIcon,
                                      std::function<void()> onWillShow, std::function<void()> onDidClose);
    ~VestibarChangelogWindowController();
    VestibarChangelogWindowController(const VestibarChangelogWindowController&) = delete;
    VestibarChangelogWindowController& operator=(const VestibarChangelogWindowController&) = delete;

    // The window's frame is kept under this name; none keeps nothing.
    std::optional<std::string> frameAutosaveName = "What's New";
    // The primary screen's area without panels; none without a screen.
    std::function<std::optional<QRect>()> visibleScreenFrame;
    // Where the frame is kept.
    std::shared_ptr<UserDefaults> frameDefaults;

    // Builds the window when needed, tells `onWillShow` and brings the window
    // to the front as the active window. Without a document or changelog
    // configuration it does nothing, silently.
    void show();
    bool isVisible() const;

    // Null until the window is built.
    QWidget* window() const;
    ChangelogWindowContent* content() const;
    std::shared_ptr<ChangelogWindowPresentation> presentation() const { return presentation_; }

    // The window is closing (its close button, or a successful "Mark as read").
    void windowWillClose();

private:
    class Window;

    void makeWindow(const ChangelogDocument& document, const ChangelogConfiguration& configuration);

    std::shared_ptr<VestibarController> vestibar_;
    QIcon appIcon_;
    std::function<void()> onWillShow_;
    std::function<void()> onDidClose_;
    std::unique_ptr<Window> window_;
    std::shared_ptr<ChangelogWindowPresentation> presentation_;
};

} // namespace navorel
