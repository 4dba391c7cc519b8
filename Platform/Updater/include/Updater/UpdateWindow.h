#pragma once

#include "Updater/UpdateUserInterface.h"

#include <memory>
#include <string>

class QDialog;
class QMessageBox;

namespace navorel {

// The update window and messages as Qt widgets, made on first use and kept.
// Release notes show as plain text: nothing in them is loaded or run.
class LiveUpdateWindow final : public UpdateUserInterface {
public:
    explicit LiveUpdateWindow(std::string appName);
    ~LiveUpdateWindow() override;

    void showUpdate(const FeedItem& item, const std::string& installedVersion,
                    std::function<void(UpdateChoice)> onChoice) override;
    void showMessage(const std::string& title, const std::string& text, std::function<void()> onDismiss) override;
    bool isShowing() const override;
    void bringToFront() override;

    // The open update window or message, for tests that press its buttons.
    QDialog* window() const;

private:
    std::string appName_;
    std::unique_ptr<QDialog> updateDialog_;
    std::unique_ptr<QMessageBox> messageBox_;
};

} // namespace navorel
