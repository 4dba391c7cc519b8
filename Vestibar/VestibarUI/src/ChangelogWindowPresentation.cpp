/*
 * Tracks the state of a changelog window's mark-as-read step and tells subscribed observers when
 * that state changes. acknowledge starts the injected operation and hands it a completion that
 * runs the dismiss callback on success or sets the failure flag on error, then clears the
 * in-progress flag. Both flags change only through their setters, which notify only on a real
 * change. The completion holds a weak reference, so the object must be owned by a shared_ptr, and
 * a completion arriving after it is gone does nothing.
 */
#include "VestibarUI/ChangelogWindowPresentation.h"

#include <vector>

namespace navorel {

ChangelogWindowPresentation::ChangelogWindowPresentation(MarkAsReadOperation markAsReadOperation,
                                                         std::function<void()> dismiss)
    : markAsReadOperation_(std::move(markAsReadOperation)), dismiss_(std::move(dismiss)) {}

void ChangelogWindowPresentation::acknowledge() {
    // A second call while one is pending is ignored; the flag stays set until the completion runs.
    if (isAcknowledging_) return;
    setAcknowledging(true);
    setAcknowledgementFailed(false);
    auto finish = [weak = weak_from_this()](std::expected<void, std::error_code> result) {
        auto self = weak.lock();
        if (!self) return;
        if (result) {
            if (self->dismiss_) self->dismiss_();
        } else {
            self->setAcknowledgementFailed(true);
        }
        self->setAcknowledging(false);
    };
    // With no operation, acknowledgement succeeds at once: dismiss runs and the flag clears before
    // this returns.
    if (!markAsReadOperation_) return finish({});
    markAsReadOperation_(std::move(finish));
}

std::uint64_t ChangelogWindowPresentation::addObserver(std::function<void()> onChange) {
    const auto id = nextObserverID_++;
    observers_.emplace(id, std::move(onChange));
    return id;
}

void ChangelogWindowPresentation::removeObserver(std::uint64_t id) { observers_.erase(id); }

void ChangelogWindowPresentation::setAcknowledging(bool value) {
    if (isAcknowledging_ == value) return;
    isAcknowledging_ = value;
    notify();
}

void ChangelogWindowPresentation::setAcknowledgementFailed(bool value) {
    if (acknowledgementFailed_ == value) return;
    acknowledgementFailed_ = value;
    notify();
}

void ChangelogWindowPresentation::notify() {
    // An observer may remove itself while being told.
    std::vector<std::function<void()>> current;
    for (const auto& [id, observer] : observers_) current.push_back(observer);
    for (const auto& observer : current) observer();
}

} // namespace navorel
