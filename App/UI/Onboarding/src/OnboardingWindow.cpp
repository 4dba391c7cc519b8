/*
 * Presents the onboarding steps as pages in a window. OnboardingView owns an OnboardingFlow and
 * builds one scrollable page per step, together with a bottom bar that has Back, one progress dot
 * per step and a forward button. The buttons only move the flow. A flow subscription calls
 * refresh, which reads onboardingNavigation(flow) and updates the page, the labels, the dots and
 * the enabled state. OnboardingWindow is a process-wide object that builds a fixed 600 by 600
 * top-level window around the view on the first show and reuses it afterwards.
 */
#include "Onboarding/OnboardingWindow.h"

#include "AppDetails/AppDetails.h"
#include "Localization/Localization.h"
#include "Onboarding/OnboardingNavigation.h"
#include "Onboarding/OnboardingSteps.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace navorel {

// Each step's view factory receives the flow, and a step without one gets an empty page; pages are
// added in step order, so step n sits at stack index n - 1.
OnboardingView::OnboardingView(std::vector<OnboardingStep> steps, QWidget* parent)
    : QWidget(parent), flow_(std::move(steps)) {
    pages_ = new QStackedWidget;
    for (const auto& step : flow_.steps()) {
        QWidget* page = step.view ? step.view(flow_) : new QWidget;
        auto* padded = new QWidget;
        auto* paddedLayout = new QVBoxLayout(padded);
        // The 20-pixel margins and the trailing stretch keep a short page against the top instead
        // of spreading it over the window.
        paddedLayout->setContentsMargins(20, 20, 20, 20);
        paddedLayout->addWidget(page);
        paddedLayout->addStretch(1);
        pages_->addWidget(padded);
    }
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("stepHost");
    // With a resizable widget and no horizontal bar, pages follow the viewport's width and can
    // scroll only vertically.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(pages_);

    auto* bar = new QWidget(this);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(20, 12, 20, 12);

    // The placeholder keeps the bar's three columns where they are on page 1.
    backPlaceholder_ = new QWidget(bar);
    back_ = new QPushButton(bar);
    back_->setObjectName("backButton");
    // Back only moves the flow; the bar and the page change through the flow's notification to
    // refresh.
    connect(back_, &QPushButton::clicked, this, [this] { flow_.goBack(); });
    auto* backCell = new QWidget(bar);
    auto* backLayout = new QHBoxLayout(backCell);
    backLayout->setContentsMargins(0, 0, 0, 0);
    backLayout->addWidget(backPlaceholder_);
    backLayout->addWidget(back_);
    backLayout->addStretch(1);

    progress_ = new QWidget(bar);
    progress_->setObjectName("progress");
    auto* dotsLayout = new QHBoxLayout(progress_);
    dotsLayout->setContentsMargins(0, 0, 0, 0);
    dotsLayout->setSpacing(5);
    // One dot per step; refresh indexes navigation.filledDots by the same positions, so it needs
    // at least numberOfSteps entries.
    for (int page = 1; page <= flow_.numberOfSteps(); ++page) {
        auto* dot = new QLabel(progress_);
        dot->setAlignment(Qt::AlignCenter);
        QFont font = dot->font();
        font.setPixelSize(10);
        dot->setFont(font);
        // As large as its glyph, whichever font draws it: never cut.
        dot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QPalette palette = dot->palette();
        palette.setColor(QPalette::WindowText, Qt::gray);
        dot->setPalette(palette);
        dotsLayout->addWidget(dot);
        dots_.push_back(dot);
    }

    forward_ = new QPushButton(bar);
    forward_->setObjectName("forwardButton");
    // As the default button, it responds to Enter anywhere in the window.
    forward_->setDefault(true);
    connect(forward_, &QPushButton::clicked, this, [this] {
        // On the last step the forward button acts as Finish and closes the top-level window
        // instead of advancing; otherwise the flow advances only when canGoForward allows it.
        if (flow_.currentStepNo() >= flow_.numberOfSteps()) {
            if (QWidget* top = window()) top->close();
            return;
        }
        if (flow_.canGoForward()) flow_.goForward();
    });
    auto* forwardCell = new QWidget(bar);
    auto* forwardLayout = new QHBoxLayout(forwardCell);
    forwardLayout->setContentsMargins(0, 0, 0, 0);
    forwardLayout->addStretch(1);
    forwardLayout->addWidget(forward_);

    grid->addWidget(backCell, 0, 0);
    grid->addWidget(progress_, 0, 1, Qt::AlignCenter);
    grid->addWidget(forwardCell, 0, 2);
    // Columns 0 and 2 stretch equally, which keeps the dots centred whatever the width of the
    // buttons.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll_, 1);
    layout->addWidget(divider);
    layout->addWidget(bar);

    // The subscription is kept so the destructor can cancel it; the first refresh sets the bar's
    // state before any flow change.
    subscription_ = flow_.observe([this] { refresh(); });
    refresh();
}

// The pages observe the flow, a member: they go before it does.
OnboardingView::~OnboardingView() {
    // Cancelling first stops refresh from running on a view that is being torn down; scroll_ owns
    // pages_ and therefore every page.
    subscription_.cancel();
    delete scroll_;
}

QWidget* OnboardingView::currentPage() const { return pages_->currentWidget(); }

void OnboardingView::refresh() {
    const auto navigation = onboardingNavigation(flow_);
    const int step = flow_.currentStepNo();
    // The page switches and the scroll resets only when the step changes, so a refresh caused by
    // an issue change on the same page keeps the scroll position; step 2, for example, shows stack
    // index 1.
    if (step != shownStep_) {
        pages_->setCurrentIndex(step - 1);
        // Every page starts at its top.
        scroll_->verticalScrollBar()->setValue(0);
        shownStep_ = step;
    }
    back_->setVisible(navigation.showsBack);
    // Exactly one of Back and its placeholder is visible, so the first column never collapses.
    backPlaceholder_->setVisible(!navigation.showsBack);
    back_->setText(QString::fromStdString(navigation.backLabel));
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const bool filled = navigation.filledDots[i];
        // Filled dots are drawn as a black circle glyph and open dots as a white circle glyph, in
        // the grey palette set above.
        dots_[i]->setText(filled ? QString::fromUtf8("\u25CF") : QString::fromUtf8("\u25CB"));
        dots_[i]->setProperty("systemImage", filled ? "circle.fill" : "circle");
    }
    progress_->setAccessibleName(QString::fromStdString(navigation.progressAccessibilityLabel));
    forward_->setText(QString::fromStdString(navigation.forwardLabel));
    forward_->setEnabled(navigation.forwardEnabled);
}

OnboardingWindow& OnboardingWindow::shared() {
    // Built on first use and never destroyed, so the window outlives any static teardown order.
    static OnboardingWindow* const window = new OnboardingWindow();
    return *window;
}

std::string OnboardingWindow::windowTitle() {
    return withPlaceholdersFilled(
        localized("ui.home.setup.windowTitle", "Set up %@", "Onboarding-window title. Navorel remains verbatim."),
        {AppDetails::name()});
}

void OnboardingWindow::show(std::optional<std::string> title) {
    // Defaults are filled and presentation is prepared on every show, including shows of the
    // existing window.
    const auto services = services_.withDefaults();
    services.prepareForVisiblePresentation();
    // The window, its steps and the services they capture are built only once; later calls to
    // setServices do not reach an existing view.
    if (!window_) {
        // The browsers running now are the ones the restart notice names
        // for the rest of the process.
        const auto running = listText(services.runningBrowserNames());
        auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                Qt::CustomizeWindowHint);
        window->setObjectName(windowIdentifier);
        window->setProperty("frameAutosaveName", windowName);
        window->setFixedSize(600, 600);
        window->setWindowTitle(QString::fromStdString(windowTitle()));
        view_ = new OnboardingView(defaultOnboardingSteps(services, running), window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            // Moving the top-left corner to the centre minus half of 600 by 600 centres the window
            // in the primary screen's free area.
            window->move(available.center() - QPoint(300, 300));
        }
        window_ = window;
    }
    // Without a title, the window keeps whichever title it last had, not necessarily the localized
    // one.
    if (title) window_->setWindowTitle(QString::fromStdString(*title));
    window_->show();
    window_->raise();
    // Showing, raising and activating together bring an existing, hidden or covered window to the
    // front with focus.
    window_->activateWindow();
}

} // namespace navorel
