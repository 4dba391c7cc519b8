#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace navorel {

struct InformationalAlert {
    std::string messageText;
    std::string informativeText;
    std::string buttonTitle;

    friend bool operator==(const InformationalAlert&, const InformationalAlert&) = default;
};

// Shows alerts with a single button.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Modal; runs on the main thread and returns when the alert is dismissed.
    virtual void runModal(const InformationalAlert& alert) = 0;
};

// A Qt message box.
class LiveAlertPresenter final : public AlertPresenter {
public:
    void runModal(const InformationalAlert& alert) override;
};

class FakeAlertPresenter final : public AlertPresenter {
public:
    std::vector<InformationalAlert> shown() const;
    void runModal(const InformationalAlert& alert) override;

private:
    mutable std::mutex mutex_;
    std::vector<InformationalAlert> shown_;
};

struct AlertPresenterKey {
    using Value = std::shared_ptr<AlertPresenter>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
