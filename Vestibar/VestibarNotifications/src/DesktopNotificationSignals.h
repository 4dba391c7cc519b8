#pragma once

#include <QObject>

#include <functional>

namespace navorel {

// Receives the notification server's signals; QtDBus delivers signals only
// to slots, so the client's reactions sit behind these two.
class DesktopNotificationSignals final : public QObject {
    Q_OBJECT
public:
    std::function<void(uint id, const QString& actionKey)> onActionInvoked;
    std::function<void(uint id)> onClosed;

public Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey) {
        if (onActionInvoked) onActionInvoked(id, actionKey);
    }
    void notificationClosed(uint id, uint /*reason*/) {
        if (onClosed) onClosed(id);
    }
};

} // namespace navorel
