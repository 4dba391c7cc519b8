/*
 * A MainWindow owns one top-level window, made on first show, that holds a RootView. RootView puts
 * the home, docs and about tabs into a QTabWidget in allRootViewTabs order and keeps the selection
 * in step with AppState in both directions. A user's tab choice is written to setSelectedTab, and
 * AppState changes set the current index and call back to resize the window. show() records the
 * tab, makes the window if needed, presents it and sizes it to the tab, keeping the top edge and
 * horizontal centre. Tab labels follow the permissions flag.
 */
#include "MainWindow/MainWindow.h"

#include "AppDetails/AppDetails.h"
#include "CustomViews/SymbolIcons.h"
#include "DesktopUI/VisiblePresentationPolicy.h"
#include "MainWindow/AboutTab.h"
#include "MainWindow/DocsTab.h"
#include "MainWindow/HomeTab.h"
#include "MainWindow/RootViewTabInfo.h"
#include "MainWindow/ShownPageSizing.h"
#include "State/AppState.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace navorel {

namespace {

// Returns the tab's position in allRootViewTabs; a tab not found there falls back to index 0.
int indexOf(RootViewTab tab) {
    for (std::size_t i = 0; i < allRootViewTabs.size(); ++i) {
        if (allRootViewTabs[i] == tab) return static_cast<int>(i);
    }
    return 0;
}

// A bold label with a gradient background and only the bottom-left corner rounded, which suits the
// tab bar's top-right corner. The accessible name gives screen readers a fuller wording.
QLabel* previewBuildTag(QWidget* parent) {
    auto* tag = new QLabel(QStringLiteral("Preview"), parent);
    QFont font = tag->font();
    font.setBold(true);
    tag->setFont(font);
    tag->setContentsMargins(12, 4, 12, 4);
    tag->setStyleSheet("color: white; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #d9822b, "
                       "stop:1 #b8621b); border-bottom-left-radius: 6px;");
    tag->setAccessibleName(QStringLiteral("Preview build"));
    return tag;
}

} // namespace

RootView::RootView(MainWindowServices services, std::function<void(RootViewTab)> sizeWindowFor, QWidget* parent)
    : QWidget(parent) {
    tabs_ = new QTabWidget(this);
    home_ = new HomeTab(services);
    docs_ = new DocsTab(loadBundledLinkSections(), services);
    about_ = new AboutTab(services);
    auto& state = AppState::shared();
    for (const auto tab : allRootViewTabs) {
        // Any tab other than home or docsLinks gets the about page.
        QWidget* content = tab == RootViewTab::home ? static_cast<QWidget*>(home_)
                           : tab == RootViewTab::docsLinks ? static_cast<QWidget*>(docs_)
                                                           : static_cast<QWidget*>(about_);
        // The name is built from data and size, so it does not depend on rawValue ending in a null
        // character.
        content->setObjectName(QString::fromUtf8(rawValue(tab).data(), static_cast<int>(rawValue(tab).size())));
        // The label uses the permissions flag as it is now; later changes go through updateLabels.
        const auto info = rootViewTabInfo(tab, state.allPermissionsGranted());
        tabs_->addTab(content, symbolIcon(info.systemImage), QString::fromStdString(info.label));
    }
    // Development builds only: the shipped application shows no tag.
    if (AppDetails::isPreviewBuild()) {
        buildTag_ = previewBuildTag(tabs_);
        tabs_->setCornerWidget(buildTag_, Qt::TopRightCorner);
    }
    // The index is set before currentChanged is connected, so this initial choice is not written
    // back into AppState.
    tabs_->setCurrentIndex(indexOf(state.selectedTab()));
    letOnlyShownPageClaimRoom(*tabs_);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        letOnlyShownPageClaimRoom(*tabs_);
        // currentChanged can report -1; only indices inside allRootViewTabs are stored.
        if (index >= 0 && index < static_cast<int>(allRootViewTabs.size()))
            AppState::shared().setSelectedTab(allRootViewTabs[static_cast<std::size_t>(index)]);
    });
    // sizeWindowFor is moved into the observer and may be empty, hence the check. A tab chosen in
    // the tab bar comes back here through AppState: setting the unchanged index again emits
    // nothing new, and the window is still sized.
    selection_ = state.observeSelectedTab([this, sizeWindowFor = std::move(sizeWindowFor)](RootViewTab tab) {
        tabs_->setCurrentIndex(indexOf(tab));
        if (sizeWindowFor) sizeWindowFor(tab);
    });
    permissions_ = state.observeAllPermissionsGranted([this](bool granted) { updateLabels(granted); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
}

// Assumes tab index i holds allRootViewTabs[i], as the constructor builds it.
void RootView::updateLabels(bool allPermissionsGranted) {
    for (std::size_t i = 0; i < allRootViewTabs.size(); ++i) {
        tabs_->setTabText(static_cast<int>(i),
                          QString::fromStdString(rootViewTabInfo(allRootViewTabs[i], allPermissionsGranted).label));
    }
}

// Created on the first call and never destroyed, so it lasts until the process ends.
MainWindow& MainWindow::shared() {
    static MainWindow* const window = new MainWindow();
    return *window;
}

// An empty presentApplication falls back to preparing the visible presentation policy.
MainWindow::MainWindow(MainWindowServices services, std::function<void()> presentApplication)
    : services_(std::move(services)), presentApplication_(std::move(presentApplication)) {
    if (!presentApplication_) {
        presentApplication_ = [] { VisiblePresentationPolicy::shared().prepareForVisiblePresentation(); };
    }
}

// Deleting the window also deletes the RootView, which is its child.
MainWindow::~MainWindow() { delete window_; }

void MainWindow::makeWindow() {
    // A person may make the window larger than its tab's size and put it
    // away in the task bar.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowMinMaxButtonsHint | Qt::CustomizeWindowHint);
    window->setObjectName("main");
    window->setWindowTitle(QString::fromStdString(AppDetails::name()));
    window->resize(450, 480);
    // RootView calls back into sizeWindowFor whenever AppState selects a tab.
    rootView_ = new RootView(services_, [this](RootViewTab tab) { sizeWindowFor(tab); }, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootView_);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The offsets 225 and 240 are half of 450 and 480, so the window opens roughly centred on
        // the primary screen's available area.
        window->move(available.center() - QPoint(225, 240));
    }
    window_ = window;
}

void MainWindow::show(RootViewTab tab, bool center) {
    // The tab is stored first: on first use, makeWindow builds the RootView from the stored
    // selection, so the new window opens on the requested tab.
    AppState::shared().setSelectedTab(tab);
    if (!window_) makeWindow();
    if (!window_) return;
    // Runs on every show, even when the tab is already selected.
    presentApplication_();
    window_->show();
    window_->raise();
    window_->activateWindow();
    // Called directly because re-selecting the current tab sends no notification, and on first
    // show the observer ran before window_ existed.
    sizeWindowFor(tab);
    if (center) {
        if (QScreen* screen = window_->screen()) {
            const QRect visible = screen->availableGeometry();
            const QRect frame = window_->frameGeometry();
            // Centres the whole frame on the screen's available area, replacing the position that
            // kept the top edge.
            window_->move(visible.center() - QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
}

void MainWindow::sizeWindowFor(RootViewTab tab) {
    if (!window_) return;
    const auto info = rootViewTabInfo(tab, AppState::shared().allPermissionsGranted());
    const QRect frame = window_->frameGeometry();
    const QRect content = window_->geometry();
    // Decoration is the frame minus the content. For example, a 620×528 frame around 620×500
    // content gives 0×28.
    const QSize decoration(frame.width() - content.width(), frame.height() - content.height());
    // The tab's size, unless its content needs more: larger fonts and longer
    // translations make the window larger instead of drawing texts over
    // each other.
    window_->setMinimumSize(window_->minimumSizeHint());
    // expandedTo takes the larger value in each dimension. A preferred size of 620×500 with a
    // minimum hint of 700×450 gives 700×500.
    const QSize size = QSize(info.preferredWidth, info.preferredHeight).expandedTo(window_->minimumSizeHint());
    // The frame target includes the decoration, so the top edge and horizontal centre are kept.
    // resize sets the content size and move places the frame.
    const QRect target = frameKeepingTopAndCentre(frame, size + decoration);
    window_->resize(size);
    window_->move(target.topLeft());
}

} // namespace navorel
