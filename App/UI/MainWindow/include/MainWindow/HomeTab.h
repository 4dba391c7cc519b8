#pragma once

#include "MainWindow/MainWindowServices.h"
#include "UserDefaults/SharedValue.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace navorel {

class MarkdownView;

// The Home tab: "set up first" while a browser's permission is unsettled,
// else where the actions are found, with the offer to run the setup again.
// The face follows the application state as it changes.
class HomeTab : public QWidget {
public:
    explicit HomeTab(MainWindowServices services, QWidget* parent = nullptr);

    bool showsSetUpFace() const;
    QPushButton* setupButton() const { return setup_; }
    QPushButton* rerunButton() const { return rerun_; }
    QPushButton* programsButton() const { return programs_; }
    MarkdownView* requiredMessage() const { return required_; }

private:
    void showFace(bool allPermissionsGranted);

    MainWindowServices services_;
    QStackedWidget* faces_;
    MarkdownView* required_;
    QPushButton* setup_;
    QPushButton* rerun_;
    QPushButton* programs_;
    SharedValueSubscription subscription_;
};

} // namespace navorel
