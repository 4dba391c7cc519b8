#pragma once

#include "Updater/UpdateUserInterface.h"

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QMessageBox;
class QWidget;

namespace navorel {

// Makes the view of an item's release notes in the format the feed names
// ("markdown", "html"); a clicked link goes to `openLink`. Answers null for
// notes without a format or in a format it does not know.
using FormattedNotesViewMaker =
    std::function<QWidget*(const FeedItem& item, std::function<void(const std::string& url)> openLink, QWidget* parent)>;

// The update window and messages as Qt widgets, made on first use and kept.
// Every text from the feed shows as plain text: the feed's author must not
// be able to style the window, link from it or make it load a file. Only
// release notes in a format that `makeFormattedNotes` knows are formatted;
// without it, or in any other format, they show as plain text too.
class LiveUpdateWindow final : public UpdateUserInterface {
public:
    explicit LiveUpdateWindow(std::string appName, FormattedNotesViewMaker makeFormattedNotes = {});
    ~LiveUpdateWindow() override;

    void showUpdate(const FeedItem& item, const std::string& installedDisplayVersion,
                    std::function<void(UpdateChoice)> onChoice,
                    std::function<void(const std::string& url)> openLink) override;
    void showMessage(const std::string& title, const std::string& text, std::function<void()> onDismiss) override;
    bool isShowing() const override;
    void bringToFront() override;

    // The open update window or message, for tests that press its buttons.
    QDialog* window() const;

private:
    std::string appName_;
    FormattedNotesViewMaker makeFormattedNotes_;
    std::unique_ptr<QDialog> updateDialog_;
    std::unique_ptr<QMessageBox> messageBox_;
};

} // namespace navorel
