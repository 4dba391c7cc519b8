#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <system_error>

namespace navorel {

// The "Mark as read" flow of the changelog window: idle, acknowledging,
// then closed on success or failed (until the next press). Lives on the main
// thread as long as the window.
class ChangelogWindowPresentation : public std::enable_shared_from_this<ChangelogWindowPresentation> {
public:
    using Completion = std::function<void(std::expected<void, std::error_code>)>;
    // Stores the shown changelog as read and answers once, on the main thread.
    using MarkAsReadOperation = std::function<void(Completion)>;

    ChangelogWindowPresentation(MarkAsReadOperation markAsReadOperation, std::function<void()> dismiss);

    bool isAcknowledging() const { return isAcknowledging_; }
    bool acknowledgementFailed() const { return acknowledgementFailed_; }

    // Does nothing while a mark runs. Success dismisses the window; a failure
    // is kept for the footer to show, and the error itself is dropped.
    void acknowledge();

    // `onChange` runs after each flag that changes value; setting a flag to
    // the value it has notifies nobody.
    std::uint64_t addObserver(std::function<void()> onChange);
    void removeObserver(std::uint64_t id);

private:
    void setAcknowledging(bool value);
    void setAcknowledgementFailed(bool value);
    void notify();

    bool isAcknowledging_ = false;
    bool acknowledgementFailed_ = false;
    MarkAsReadOperation markAsReadOperation_;
    std::function<void()> dismiss_;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextObserverID_ = 0;
};

} // namespace navorel
