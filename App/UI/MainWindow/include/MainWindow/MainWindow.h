#pragma once

#include "MainWindow/MainWindowServices.h"
#include "State/RootViewTab.h"
#include "UserDefaults/SharedValue.h"

#include <QWidget>

#include <functional>

class QTabWidget;

namespace navorel {

class AboutTab;
class DocsTab;
class HomeTab;

// The main window's content: one tab per `RootViewTab`, the selection bound
// to the application state's selected tab, the Home label following the
// permissions.
class RootView : public QWidget {
public:
    // `sizeWindowFor` is called whenever the selected tab changes.
    RootView(MainWindowServices services, std::function<void(RootViewTab)> sizeWindowFor, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // Shown only in preview builds.
    QWidget* buildTag() const { return buildTag_; }

private:
    void updateLabels(bool allPermissionsGranted);

    QTabWidget* tabs_;
    HomeTab* home_;
    DocsTab* docs_;
    AboutTab* about_;
    QWidget* buildTag_ = nullptr;
    SharedValueSubscription permissions_;
    SharedValueSubscription selection_;
};

// The application's main window, made on the first show and kept (closing
// it only hides it). The one way to bring it up is `show`.
class MainWindow {
public:
    static MainWindow& shared();

    // `presentApplication` runs before the window comes forward; by default
    // the shared visible presentation policy.
    explicit MainWindow(MainWindowServices services = {}, std::function<void()> presentApplication = {});
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Takes effect for the window made by the next first show.
    void setServices(MainWindowServices services) { services_ = std::move(services); }

    // Selects `tab`, makes the window when there is none, brings it to the
    // front and sizes it for the tab; `center` centres it on its screen.
    void show(RootViewTab tab, bool center = false);

    // None before the first show.
    QWidget* window() const { return window_; }
    RootView* rootView() const { return rootView_; }

    // Gives the window the tab's content size (more where its content needs
    // more), keeping its top edge and horizontal centre.
    void sizeWindowFor(RootViewTab tab);

private:
    void makeWindow();

    MainWindowServices services_;
    std::function<void()> presentApplication_;
    QWidget* window_ = nullptr;
    RootView* rootView_ = nullptr;
};

} // namespace navorel
