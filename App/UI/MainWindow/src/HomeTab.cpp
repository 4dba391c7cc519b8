/*
 * Shows the home tab as two pages in a QStackedWidget. Index 0 asks the user to set up; index 1
 * says the actions are ready and offers re-running setup and opening the programs folder. Which
 * page shows follows AppState's all-permissions-granted flag. The constructor subscribes to
 * changes and also applies the current value at once. The buttons reach services_, which is filled
 * with defaults, so tests can count calls instead.
 */
#include "MainWindow/HomeTab.h"

#include "AppDetails/AppDetails.h"
#include "Localization/Localization.h"
#include "MainWindow/ShownPageSizing.h"
#include "MarkdownExtensions/MarkdownView.h"
#include "State/AppState.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace navorel {

namespace {

// Fills "%@" with the application name, so "Set up %@" becomes "Set up " followed by the name.
std::string withName(const std::string& text) { return withPlaceholdersFilled(text, {AppDetails::name()}); }

} // namespace

HomeTab::HomeTab(MainWindowServices services, QWidget* parent)
    : QWidget(parent), services_(services.withDefaults()) {
    // The required face must be added first (index 0) and the set-up face second (index 1).
    // showFace and showsSetUpFace rely on this order.
    faces_ = new QStackedWidget(this);

    auto* requiredFace = new QWidget;
    auto* requiredLayout = new QVBoxLayout(requiredFace);
    requiredLayout->setContentsMargins(20, 20, 20, 20);
    requiredLayout->setSpacing(16);
    // The localized text keeps the markdown bold markers. The view renders them, and the tests
    // check that "**" does not appear in the plain text.
    required_ = MarkdownView::paragraph(withName(localized("ui.home.setup.required.message",
                                           "\U0001F6A8 **IMPORTANT:** Before your workflows can use its actions, you "
                                           "need to prepare %@ for work.",
                                           "Home-tab message shown before setup. Keep the bold markers and Navorel "
                                           "verbatim.")),
                        requiredFace);
    setup_ = new QPushButton(QString::fromStdString(withName(
                                 localized("ui.home.setup.action", "Set up %@",
                                           "Home-tab button that opens Navorel setup. Navorel remains verbatim."))),
                             requiredFace);
    setup_->setObjectName("setupButton");
    // Marks setup as the prominent button on the required face.
    setup_->setDefault(true);
    setup_->setMinimumHeight(36);
    requiredLayout->addWidget(required_);
    requiredLayout->addWidget(setup_, 0, Qt::AlignHCenter);
    requiredLayout->addStretch(1);

    auto* setUpFace = new QWidget;
    auto* setUpLayout = new QVBoxLayout(setUpFace);
    // This face has no side margins; each block below adds its own 20 pixels. The 32-pixel spacing
    // keeps the two blocks clearly apart.
    setUpLayout->setContentsMargins(0, 20, 0, 20);
    setUpLayout->setSpacing(32);
    auto* actionsBlock = new QWidget(setUpFace);
    auto* actionsLayout = new QVBoxLayout(actionsBlock);
    actionsLayout->setContentsMargins(20, 0, 20, 0);
    actionsLayout->setSpacing(12);
    actionsLayout->addWidget(MarkdownView::paragraph(
        withName(localized("ui.home.actions.available.message",
                           "%@'s actions are ready for your workflows. \U0001F600\n\nThe workflow front end"
                           " **navorel-actions** runs them: `navorel-actions list` shows every "
                           "action, and `navorel-actions run <Action>` runs one.",
                           "Home-tab message that tells how Navorel's actions are run. Keep the bold and code markers, "
                           "Navorel and the command lines verbatim.")),
        actionsBlock));
    programs_ = new QPushButton(QString::fromStdString(localized(
                                     "ui.home.programs.show.action", "Show the programs' folder",
                                     "Home-tab button that opens the folder holding navorel-actions.")),
                                 actionsBlock);
    programs_->setObjectName("programsButton");
    actionsLayout->addWidget(programs_, 0, Qt::AlignHCenter);
    // This block holds the success message and the re-run button, below the actions block.
    auto* rerunBlock = new QWidget(setUpFace);
    auto* rerunLayout = new QVBoxLayout(rerunBlock);
    rerunLayout->setContentsMargins(20, 0, 20, 0);
    rerunLayout->setSpacing(16);
    rerunLayout->addWidget(MarkdownView::paragraph(
        withName(localized("ui.home.setup.complete.message",
                           "You've successfully set up %@. Thanks! If your list of browsers has changed, re-run the "
                           "setup.",
                           "Home-tab message shown after setup succeeds. Navorel remains verbatim.")),
        rerunBlock));
    rerun_ = new QPushButton(QString::fromStdString(localized(
                                 "ui.home.setup.rerun.action", "Re-run Setup",
                                 "Home-tab button that restarts Navorel setup after browser changes. Keep Navorel "
                                 "verbatim.")),
                             rerunBlock);
    rerun_->setObjectName("rerunButton");
    rerunLayout->addWidget(rerun_, 0, Qt::AlignHCenter);
    setUpLayout->addWidget(actionsBlock);
    setUpLayout->addWidget(rerunBlock);
    setUpLayout->addStretch(1);

    faces_->addWidget(requiredFace);
    faces_->addWidget(setUpFace);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(faces_);

    // Setup and Re-run both open setup, so each click counts as one openSetup call.
    connect(setup_, &QPushButton::clicked, this, [this] { services_.openSetup(); });
    connect(rerun_, &QPushButton::clicked, this, [this] { services_.openSetup(); });
    connect(programs_, &QPushButton::clicked, this, [this] { services_.showProgramsFolder(); });

    auto& state = AppState::shared();
    // The subscription is kept in subscription_, and each change of the flag switches the face.
    subscription_ = state.observeAllPermissionsGranted([this](bool granted) { showFace(granted); });
    // Applies the current flag now, so the tab starts on the correct face without waiting for a
    // change.
    showFace(state.allPermissionsGranted());
}

// Index 1 is the set-up face, as added in the constructor.
bool HomeTab::showsSetUpFace() const { return faces_->currentIndex() == 1; }

void HomeTab::showFace(bool allPermissionsGranted) {
    faces_->setCurrentIndex(allPermissionsGranted ? 1 : 0);
    // Runs after each index change, on the stack that was just switched.
    letOnlyShownPageClaimRoom(*faces_);
    // Prominent only on the set-up face, which is the only one showing it.
    programs_->setDefault(allPermissionsGranted);
    // A height of 36 matches the setup button on the other face; 0 drops the minimum while the
    // face is hidden.
    programs_->setMinimumHeight(allPermissionsGranted ? 36 : 0);
}

} // namespace navorel
