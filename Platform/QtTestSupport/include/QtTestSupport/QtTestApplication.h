#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

class QTextEdit;

namespace navorel {

// The one QApplication of a widget test process, created on first use.
// Without a display chosen by the caller it runs on the offscreen platform,
// so widget tests need no X server.
void ensureQtApplication();

// Processes events until `condition` holds or the deadline passes; answers
// whether it held.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Handles the events pending for `view` (a window just shown), then lays
// out its whole text at the width it has, as showing and scrolling to its
// end would, so that a test can time what showing a text costs.
void layOutWholeText(QTextEdit* view);

// A private runtime folder (mode 0700) set as XDG_RUNTIME_DIR while it
// lives, so that Qt makes none of its own in the shared temporary folder;
// removed with everything in it afterwards. Does nothing when the variable
// is already set.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    std::filesystem::path folder_;
};

} // namespace navorel
