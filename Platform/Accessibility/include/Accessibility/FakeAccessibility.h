#pragma once

#include "Accessibility/Accessibility.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

class FakeAccessibility;

// What the elements of one fake application share: whether it still runs.
struct FakeApplicationProcess {
    explicit FakeApplicationProcess(int pid) : pid(pid) {}
    const int pid;
    std::atomic<bool> running{true};
    // Calls still answered before the application quits; negative: never quits.
    std::atomic<long> callsBeforeExit{-1};
    std::atomic<long> calls{0};
    // False once it stops answering (a stopped or hung program).
    std::atomic<bool> answering{true};
};

// One element of an in-memory user interface. Children and parents are weak
// links (the owning `FakeAccessibility` keeps every element alive), so a test
// can build any shape, cycles included.
class FakeElement final : public AccessibilityElement, public std::enable_shared_from_this<FakeElement> {
public:
    FakeElement(FakeAccessibility& owner, std::shared_ptr<FakeApplicationProcess> process, std::string role, std::string title);

    // A new element with this role and title at the end of the children; its
    // parent is this element.
    std::shared_ptr<FakeElement> addChild(std::string_view role, std::string_view title = {});
    // Appends an element that already exists, leaving its parent as it is.
    void appendChild(const std::shared_ptr<FakeElement>& child);
    void setParent(const std::shared_ptr<FakeElement>& parent);

    // Any other attribute; `remove` makes it unsupported.
    void set(std::string_view attribute, AXValue value);
    void remove(std::string_view attribute);

    // What performing `action` does; an action without a handler is
    // unsupported. Every supported action is recorded.
    void onAction(std::string_view action, std::function<void()> handler = [] {});
    std::vector<std::string> performedActions() const;

    const std::shared_ptr<FakeApplicationProcess>& process() const { return process_; }

    std::expected<AXValue, AXError> copyAttributeValue(std::string_view attribute) override;
    std::expected<void, AXError> setAttributeValue(std::string_view attribute, const AXValue& value) override;
    std::expected<void, AXError> performAction(std::string_view action) override;
    std::expected<std::vector<std::string>, AXError> copyAttributeNames() override;
    void setMessagingTimeout(float seconds) override;
    std::expected<int, AXError> processIdentifier() override;
    std::string identity() const override;

private:
    // Why the call fails (the application has quit, counting this call, or
    // stopped answering); none when it is answered.
    std::optional<AXError> refusal();

    FakeAccessibility& owner_;
    std::shared_ptr<FakeApplicationProcess> process_;
    mutable std::mutex mutex_;
    std::map<std::string, AXValue, std::less<>> attributes_;
    std::vector<std::weak_ptr<FakeElement>> children_;
    std::weak_ptr<FakeElement> parent_;
    std::map<std::string, std::function<void()>, std::less<>> actions_;
    std::vector<std::string> performed_;
};

// An in-memory desktop: applications by process identifier, each with a
// tree of elements the test builds.
class FakeAccessibility final : public Accessibility {
public:
    // A running application with an element of role "AXApplication".
    std::shared_ptr<FakeElement> addApplication(int pid, std::string_view title = {});
    std::shared_ptr<FakeApplicationProcess> process(int pid) const;

    // From now on every call on the application's elements fails, as when it
    // quits; with `afterCalls`, only after that many more calls.
    void quit(int pid, long afterCalls = 0);
    // From now on every call on the application's elements fails as one that
    // waited out its time-out: the program runs but does not answer.
    void stopAnswering(int pid);

    // Attribute reads, writes and actions answered so far.
    long calls(int pid) const;

    AXUIElement createApplication(int processIdentifier) override;
    void setGlobalMessagingTimeout(float seconds) override;

    // Keeps the element alive as long as this desktop.
    std::shared_ptr<FakeElement> make(std::shared_ptr<FakeApplicationProcess> process, std::string_view role,
                                      std::string_view title);

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<FakeElement>> elements_;
    std::map<int, std::shared_ptr<FakeElement>> applications_;
};

} // namespace navorel
