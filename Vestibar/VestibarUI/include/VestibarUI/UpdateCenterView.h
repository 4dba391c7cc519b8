#pragma once

#include "VestibarUI/UpdateViewModels.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace navorel {

class UpdateStatusBanner;

// A small "Software Updates" panel for a host's window, sheet or settings
// page: a title, the status banner and a button that checks for updates or
// shows the update on offer.
class UpdateCenterView : public QWidget {
public:
    UpdateCenterView(UpdateAvailability availability, VestibarUIConfiguration configuration,
                     std::function<void()> checkForUpdates, QWidget* parent = nullptr);

    void setAvailability(UpdateAvailability availability);

    const UpdateCenterModel& model() const { return model_; }
    QLabel* titleLabel() const { return title_; }
    UpdateStatusBanner* banner() const { return banner_; }
    // None while a check runs.
    QPushButton* actionButton() const { return button_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    UpdateAvailability availability_;
    VestibarUIConfiguration configuration_;
    std::function<void()> checkForUpdates_;
    UpdateCenterModel model_;
    QLabel* title_;
    UpdateStatusBanner* banner_;
    QPushButton* button_ = nullptr;
};

} // namespace navorel
