#pragma once

#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingServices.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace navorel {

// The onboarding window's content: the page shown, in a scroll area, above
// the navigation bar (Back, one dot per page, Continue or Finish).
class OnboardingView : public QWidget {
public:
    explicit OnboardingView(std::vector<OnboardingStep> steps, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingFlow& flow() { return flow_; }
    QWidget* currentPage() const;
    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    QWidget* progress() const { return progress_; }

private:
    void refresh();

    OnboardingFlow flow_;
    QScrollArea* scroll_;
    QStackedWidget* pages_;
    QWidget* backPlaceholder_;
    QPushButton* back_;
    QWidget* progress_;
    std::vector<QLabel*> dots_;
    QPushButton* forward_;
    int shownStep_ = 0;
    SharedValueSubscription subscription_;
};

// The one onboarding window of the process: made on the first show, hidden
// (never destroyed) when closed, so it comes back on the page it was left.
class OnboardingWindow {
public:
    static OnboardingWindow& shared();

    // Takes effect for the window made by the next first show.
    void setServices(OnboardingServices services) { services_ = std::move(services); }

    // Prepares a visible presentation, makes the window when there is none,
    // sets `title` when given and brings the window to the front.
    void show(std::optional<std::string> title = std::nullopt);

    // None before the first show.
    QWidget* window() const { return window_; }
    OnboardingView* view() const { return view_; }

    // The title of a new window: "Set up " followed by the application's name.
    static std::string windowTitle();

    static constexpr const char* windowIdentifier = "onboarding";
    static constexpr const char* windowName = "Onboarding Window";

private:
    OnboardingServices services_;
    QWidget* window_ = nullptr;
    OnboardingView* view_ = nullptr;
};

} // namespace navorel
