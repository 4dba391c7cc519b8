/*
 * Builds the Qt windows through which the updater offers a release or shows a message, and reports
 * the person's answer back through callbacks. showUpdate assembles a dialog of headline, detail
 * line, release notes and buttons, and sends every way of closing it into one answer lambda that a
 * shared flag lets run at most once. showMessage does the same for a single message box with its
 * onDismiss callback. isShowing, window and bringToFront look at whichever of the two owned
 * windows is visible, preferring the update dialog.
 */
#include "Updater/UpdateWindow.h"

#include "Localization/Localization.h"
#include "TextLayout/WordWrap.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace navorel {

namespace {

// fromStdString reads the bytes as UTF-8.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// A full description wins. Otherwise a localized line names the release notes address. With
// neither, the notes are empty.
std::string releaseNotesText(const FeedItem& item) {
    if (item.itemDescription) return *item.itemDescription;
    if (item.releaseNotesURL) {
        return withPlaceholdersFilled(localized("updater.window.notesLink", "Release notes: %@"), {*item.releaseNotesURL});
    }
    return {};
}

// Plain text format keeps Qt from detecting rich text in a string and rendering its tags. The
// parent makes Qt delete the label along with the dialog.
QLabel* plainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(qt(text));
    return label;
}

} // namespace

LiveUpdateWindow::LiveUpdateWindow(std::string appName, FormattedNotesViewMaker makeFormattedNotes)
    : appName_(std::move(appName)), makeFormattedNotes_(std::move(makeFormattedNotes)) {}

LiveUpdateWindow::~LiveUpdateWindow() = default;

void LiveUpdateWindow::showUpdate(const FeedItem& item, const std::string& installedDisplayVersion,
                                  std::function<void(UpdateChoice)> onChoice,
                                  std::function<void(const std::string& url)> openLink) {
    // One window at a time: a new offer replaces the old one without an
    // answer for it, as the updater starts no offer while one is open.
    updateDialog_ = std::make_unique<QDialog>();
    // This raw pointer stays valid while updateDialog_ owns the dialog. The answer lambda's
    // connections use the dialog as their context, so they go away when it is destroyed.
    auto* dialog = updateDialog_.get();
    dialog->setWindowTitle(qt(localized("updater.window.title", "Software Update")));
    dialog->setObjectName(QStringLiteral("updateWindow"));
    auto* layout = new QVBoxLayout(dialog);

    // Both headline forms carry a single %@, which is filled with the application's name.
    const std::string headline =
        withPlaceholdersFilled(item.isInformationOnlyUpdate
                                   ? localized("updater.window.infoHeadline", "News about %@ is available!")
                                   : localized("updater.window.headline", "A new version of %@ is available!"),
                               {appName_});
    auto* title = plainLabel(headline, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    // The three %@ are filled in order. With "Navorel", display version "2.0" and installed
    // "1.0.0", the English text reads "Navorel 2.0 is now available—you have 1.0.0."
    const std::string detail = withPlaceholdersFilled(localized("updater.window.detail", "%@ %@ is now available—you have %@."),
                                                      {appName_, item.displayVersionString, installedDisplayVersion});
    auto* detailLabel = plainLabel(detail, dialog);
    detailLabel->setObjectName(QStringLiteral("updateDetail"));
    layout->addWidget(detailLabel);

    QWidget* notes = nullptr;
    // The maker may return null, and then the plain browser below is used. openLink has already
    // been moved into the maker, so the plain view gets no link handler.
    if (makeFormattedNotes_) notes = makeFormattedNotes_(item, std::move(openLink), dialog);
    if (!notes) {
        auto* plain = new QTextBrowser(dialog);
        // Clicks on anchors are not followed by the browser itself.
        plain->setOpenLinks(false);
        // The text is set inside setTextAndWordWrap, which wraps the fill with its own wrapping
        // setup. The quarter-megabyte test times this path.
        setTextAndWordWrap(*plain, [&] { plain->setPlainText(qt(releaseNotesText(item))); });
        notes = plain;
    }
    notes->setObjectName(QStringLiteral("releaseNotes"));
    layout->addWidget(notes);

    auto* buttons = new QDialogButtonBox(dialog);
    // The flag is shared by the button and finished connections, so only the first signal reaches
    // onChoice and later ones return at once.
    auto answered = std::make_shared<bool>(false);
    auto answer = [dialog, answered, onChoice = std::move(onChoice)](UpdateChoice choice) {
        if (*answered) return;
        *answered = true;
        // The dialog is hidden, not deleted, because this runs inside one of its own signals. It
        // stays owned by updateDialog_ until the next showUpdate, and isShowing reports false
        // meanwhile.
        dialog->hide();
        if (onChoice) onChoice(choice);
    };
    // A critical update gets no "later" button, so a remindLater answer can then come only from
    // closing the window.
    if (!item.isCriticalUpdate) {
        auto* later = buttons->addButton(qt(localized("updater.window.later", "Remind Me Later")), QDialogButtonBox::RejectRole);
        later->setObjectName(QStringLiteral("remindLater"));
    }
    auto* accept = item.isInformationOnlyUpdate
                       ? buttons->addButton(qt(localized("updater.window.learnMore", "Learn More")), QDialogButtonBox::AcceptRole)
                       : buttons->addButton(qt(localized("updater.window.install", "Install Update")), QDialogButtonBox::AcceptRole);
    accept->setObjectName(item.isInformationOnlyUpdate ? QStringLiteral("learnMore") : QStringLiteral("install"));
    // As the default button, it is the one Enter presses.
    accept->setDefault(true);
    const UpdateChoice acceptChoice = item.isInformationOnlyUpdate ? UpdateChoice::learnMore : UpdateChoice::install;
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [answer, acceptChoice] { answer(acceptChoice); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [answer] { answer(UpdateChoice::remindLater); });
    // Closing the window: later, for a critical update too, whose window
    // offers no "later" but can still be closed.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int) { answer(UpdateChoice::remindLater); });
    layout->addWidget(buttons);

    // Starting size in pixels, before show.
    dialog->resize(520, 360);
    // Raising and activating bring the window in front with focus, even when a scheduled check
    // opened it.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void LiveUpdateWindow::showMessage(const std::string& title, const std::string& text, std::function<void()> onDismiss) {
    // Each call replaces the previous box. The title and text are shown as plain text, exactly as
    // written.
    messageBox_ = std::make_unique<QMessageBox>(QMessageBox::Information, qt(title), qt(text), QMessageBox::Ok);
    messageBox_->setObjectName(QStringLiteral("updateMessage"));
    messageBox_->setTextFormat(Qt::PlainText);
    // The flag keeps onDismiss to a single call even if finished is emitted again.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(messageBox_.get(), &QMessageBox::finished, messageBox_.get(),
                     [answered, onDismiss = std::move(onDismiss)](int) {
                         if (*answered) return;
                         *answered = true;
                         if (onDismiss) onDismiss();
                     });
    messageBox_->show();
    messageBox_->raise();
}

// Only visible windows count. A dialog kept hidden after its answer is not showing.
bool LiveUpdateWindow::isShowing() const {
    return (updateDialog_ && updateDialog_->isVisible()) || (messageBox_ && messageBox_->isVisible());
}

void LiveUpdateWindow::bringToFront() {
    if (auto* open = window()) {
        open->raise();
        open->activateWindow();
    }
}

// The update dialog is returned when both windows are visible. Null means neither is, and
// bringToFront then does nothing.
QDialog* LiveUpdateWindow::window() const {
    if (updateDialog_ && updateDialog_->isVisible()) return updateDialog_.get();
    if (messageBox_ && messageBox_->isVisible()) return messageBox_.get();
    return nullptr;
}

} // namespace navorel
