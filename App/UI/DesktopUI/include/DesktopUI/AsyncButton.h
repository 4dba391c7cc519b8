#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QProgressBar;
class QPushButton;

namespace navorel {

// A button whose action finishes later. While the action runs the button is
// disabled, takes no clicks and shows an indeterminate progress indicator, so
// one run at a time comes from it.
class AsyncButton : public QWidget {
public:
    // The action calls `finished` once, on the main thread, when it is done.
    using Action = std::function<void(std::function<void()> finished)>;

    AsyncButton(const std::string& label, Action action, QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }
    QProgressBar* progress() const { return progress_; }
    bool isRunning() const { return running_; }

    // Presses the button as a click does; ignored while the action runs.
    void trigger();

private:
    void finish();

    QPushButton* button_;
    QProgressBar* progress_;
    Action action_;
    bool running_ = false;
};

} // namespace navorel
