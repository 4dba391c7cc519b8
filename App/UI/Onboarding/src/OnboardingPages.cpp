/*
 * Builds the three onboarding pages. The browser-access page starts the permission request on a
 * worker thread through its async button, repaints one row per supported browser whenever the
 * stored browser states change, and keeps the flow's blocking issue in step with whether every
 * permission is granted. It also clears the issue, after entry, when everything is already
 * granted. Changes that may come from other threads reach the widgets through queued calls on the
 * main thread, guarded by QPointer in case the page is gone.
 */
#include "AppDetails/AppDetails.h"
#include "BrowserHandling/SupportedBrowsers.h"
#include "DesktopUI/AsyncButton.h"
#include "Localization/Localization.h"
#include "MarkdownExtensions/MarkdownView.h"
#include "Newsletter/NewsletterSignup.h"
#include "Onboarding/BrowserPermissionRow.h"
#include "Onboarding/OnboardingSteps.h"
#include "State/AppState.h"
#include "State/SharedKeys.h"
#include "StringExtensions/StringExtensions.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace navorel {

namespace {

QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return layout;
}

QWidget* introPage() {
    auto* page = new QWidget;
    pageLayout(page)->addWidget(MarkdownView::paragraph(onboardingIntroductionText(), page));
    return page;
}

QColor rowColour(BrowserPermissionRow::Colour colour, const QPalette& palette) {
    switch (colour) {
    case BrowserPermissionRow::Colour::blue: return QColor(0x0a, 0x84, 0xff);
    case BrowserPermissionRow::Colour::green: return QColor(0x28, 0xa7, 0x45);
    case BrowserPermissionRow::Colour::red: return QColor(0xd7, 0x30, 0x2a);
    case BrowserPermissionRow::Colour::secondary: break;
    }
    // Secondary rows use the palette's placeholder text colour, so they follow the theme.
    return palette.color(QPalette::PlaceholderText);
}

QString glyph(const std::string& systemImage) {
    if (systemImage == "minus.circle") return QString::fromUtf8("\u2296");
    if (systemImage == "checkmark.circle.badge.questionmark") return QString::fromUtf8("\u2026");
    if (systemImage == "checkmark.circle") return QString::fromUtf8("\u2714");
    if (systemImage == "clear") return QString::fromUtf8("\u2716");
    // Any other symbol name, including "questionmark.circle" for unknown, shows as a plain "?".
    return QStringLiteral("?");
}

// The browser-access page: the request button and one row per supported
// browser that follows the persisted states as the request goes on.
class BrowserPermissionsPage : public QWidget {
public:
    BrowserPermissionsPage(OnboardingFlow& flow, OnboardingServices services, std::string alreadyRunningBrowsers,
                           int pageNumber)
        : flow_(flow), services_(std::move(services)), pageNumber_(pageNumber) {
        auto* layout = pageLayout(this);
        layout->addWidget(MarkdownView::paragraph(onboardingBrowserPermissionsInstructions(), this));
        auto* debugging = MarkdownView::paragraph(onboardingDebuggingPortInstructions(), this);
        debugging->setObjectName("debuggingPortInstructions");
        layout->addWidget(debugging);

        auto request = withPlaceholdersFilled(
            localized("onboarding.browserAccess.check.action", "Let %@ check your browsers",
                      "Onboarding browser-access page button. Keep the application name as it is."),
            {AppDetails::name()});
        auto* button = new AsyncButton(request, [this](std::function<void()> finished) { runRequest(std::move(finished)); },
                                       this);
        button->setObjectName("requestButton");
        layout->addWidget(button, 0, Qt::AlignHCenter);

        auto* rows = new QWidget(this);
        rows->setObjectName("browserRows");
        auto* rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setSpacing(8);
        for (const auto& browser : supportedBrowsers()) {
            auto* row = new QWidget(rows);
            row->setFixedHeight(20 + 4);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto* symbol = new QLabel(row);
            symbol->setObjectName("symbol");
            symbol->setFixedWidth(20);
            QFont font = symbol->font();
            font.setPixelSize(16);
            symbol->setFont(font);
            auto* text = new QLabel(row);
            text->setObjectName("text");
            rowLayout->addWidget(symbol);
            rowLayout->addWidget(text, 1);
            // Each row is named "browserRow." followed by the browser's id, with its symbol and
            // text labels inside it.
            row->setObjectName(QString::fromStdString("browserRow." + browser.id()));
            rowsLayout->addWidget(row);
            rows_.push_back({browser, symbol, text});
        }
        layout->addWidget(rows, 0, Qt::AlignHCenter);

        // The restart notice exists only when some browser name remains after trimming; otherwise
        // restartNotice_ stays null and updateRestartNotice does nothing.
        const std::string running = trimmingWhitespacesAndNewlines(alreadyRunningBrowsers);
        if (!running.empty()) {
            auto restart = withPlaceholdersFilled(
                localized("onboarding.browserPermissions.restart.message",
                          "Please also manually restart %@ before continuing.",
                          "Onboarding browser-permission page notice. %@ lists the browsers to restart."),
                {running});
            restartNotice_ = MarkdownView::paragraph(restart, this);
            restartNotice_->setObjectName("restartNotice");
            layout->addWidget(restartNotice_);
        }

        QPointer<BrowserPermissionsPage> self(this);
        // The stored states can change on the worker thread that runs the request, so repainting
        // is queued to the main thread; the states are copied into the call and QPointer skips it
        // if the page was destroyed meanwhile.
        statesSubscription_ = browserStatesKey().observe([self](const BrowserStates& states) {
            QMetaObject::invokeMethod(
                qApp, [self, states] { if (self) self->showStates(states); }, Qt::QueuedConnection);
        });
        // Acts on the flow only while this page is shown: all granted clears the block, anything
        // else marks this page as blocking.
        grantedSubscription_ = AppState::shared().observeAllPermissionsGranted([this](bool granted) {
            updateRestartNotice();
            if (flow_.currentStepNo() != pageNumber_) return;
            if (granted) {
                flow_.setUnresolvedIssueAtStep(0);
            } else {
                flow_.markUnresolvedIssue();
            }
        });
        flowSubscription_ = flow_.observe([this] { flowChanged(); });
        // Paints the rows from the states stored now, before any change arrives.
        showStates(browserStatesKey().get());
        updateRestartNotice();
    }

private:
    struct Row {
        TargetContext browser;
        QLabel* symbol;
        QLabel* text;
    };

    // The page comes into view after the flow has finished its move, so
    // an issue the move marked is the one the page clears.
    void flowChanged() {
        const bool shown = flow_.currentStepNo() == pageNumber_;
        // On goForward into this page, the page-change notice arrives first and queues this check;
        // the flow then marks the issue and notifies again, but wasShown_ is already true. The
        // queued call runs later and clears the issue if everything is already granted.
        if (shown && !wasShown_) {
            QPointer<BrowserPermissionsPage> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self && self->flow_.currentStepNo() == self->pageNumber_ &&
                        AppState::shared().allPermissionsGranted())
                        self->flow_.setUnresolvedIssueAtStep(0);
                },
                Qt::QueuedConnection);
        }
        wasShown_ = shown;
    }

    void runRequest(std::function<void()> finished) {
        QPointer<BrowserPermissionsPage> self(this);
        // The services are copied into the pool task, which blocks on the request; finished is
        // posted to the application object so the button is told on the main thread.
        QThreadPool::globalInstance()->start([services = services_, self, finished = std::move(finished)] {
            requestBrowserAutomationAccess(services);
            QMetaObject::invokeMethod(qApp, [finished] { finished(); }, Qt::QueuedConnection);
        });
    }

    void showStates(const BrowserStates& states) {
        // The installed list is fetched again on each repaint, so it reflects the browsers present
        // now.
        const auto installed = services_.installedBrowsers();
        for (const auto& row : rows_) {
            const bool isInstalled = std::any_of(installed.begin(), installed.end(), [&](const TargetContext& candidate) {
                return candidate.id() == row.browser.id();
            });
            std::optional<AssistiveAccessStatus> status;
            // A browser with no stored entry gets no status and shows as unknown.
            if (auto it = states.find(row.browser.id()); it != states.end()) status = it->second.assistiveAccess;
            const auto shown = browserPermissionRow(row.browser.name(), isInstalled, status);
            row.symbol->setText(glyph(shown.systemImage));
            row.symbol->setProperty("systemImage", QString::fromStdString(shown.systemImage));
            QPalette palette = row.symbol->palette();
            palette.setColor(QPalette::WindowText, rowColour(shown.colour, palette));
            row.symbol->setPalette(palette);
            row.text->setText(QString::fromStdString(shown.text));
        }
    }

    void updateRestartNotice() {
        // The restart notice is shown only once every permission has been granted.
        if (restartNotice_) restartNotice_->setVisible(AppState::shared().allPermissionsGranted());
    }

    OnboardingFlow& flow_;
    OnboardingServices services_;
    int pageNumber_;
    bool wasShown_ = false;
    std::vector<Row> rows_;
    MarkdownView* restartNotice_ = nullptr;
    SharedValueSubscription statesSubscription_;
    SharedValueSubscription grantedSubscription_;
    SharedValueSubscription flowSubscription_;
};

QWidget* finishedPage() {
    auto* page = new QWidget;
    auto* layout = pageLayout(page);
    layout->addWidget(MarkdownView::paragraph(onboardingCompleteMessage(), page));
    layout->addWidget(new NewsletterSignup("submit-button", {}, page));
    return page;
}

} // namespace

std::vector<OnboardingStep> defaultOnboardingSteps(const OnboardingServices& given,
                                                   const std::string& alreadyRunningBrowsers) {
    // Defaults are filled once here; the access page's factory keeps its own copy of them and of
    // the running browsers' names.
    const auto services = given.withDefaults();
    return {
        {[](OnboardingFlow&) { return introPage(); }, std::nullopt, std::nullopt, false},
        {[services, alreadyRunningBrowsers](OnboardingFlow& flow) -> QWidget* {
             // browserAccessStepNo must equal this entry's position, 2, since the page compares it
             // with the flow's current page.
             return new BrowserPermissionsPage(flow, services, alreadyRunningBrowsers, browserAccessStepNo);
         },
         std::nullopt, std::nullopt, true},
        {[](OnboardingFlow&) { return finishedPage(); }, std::nullopt, std::nullopt, false},
    };
}

} // namespace navorel
