#pragma once

#include "VestibarUI/UpdateViewModels.h"

#include <QGroupBox>

namespace navorel {

// The update availability as one boxed status block. The host passes a new
// availability whenever the library's state changes; the box never changes
// on its own. Its parts carry object names for the host's style sheets:
// "spinner", "symbol", "message", "installButton".
class UpdateStatusBanner : public QGroupBox {
public:
    UpdateStatusBanner(UpdateAvailability availability, VestibarUIConfiguration configuration, QWidget* parent = nullptr);

    void setAvailability(UpdateAvailability availability);
    // The system's time zone unless set.
    void setTimeZone(QTimeZone timeZone);

    const UpdateStatusBannerModel& model() const { return model_; }
    VestibarUIEnvironment environment() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    UpdateAvailability availability_;
    VestibarUIConfiguration configuration_;
    QTimeZone timeZone_ = QTimeZone::systemTimeZone();
    UpdateStatusBannerModel model_;
    QWidget* content_ = nullptr;
};

// The block for `model`, without its box.
QWidget* makeUpdateStatusContent(const UpdateStatusBannerModel& model, QWidget* parent);

} // namespace navorel
