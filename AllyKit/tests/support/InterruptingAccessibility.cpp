/*
 * Wraps another accessibility so that every counted call on any element goes through one shared
 * `State`. When the count reaches `afterCalls`, the interrupt runs. Elements returned by attribute
 * reads are wrapped as well, so calls anywhere in the tree a lookup walks are counted, not only
 * calls on the application element. `identity` and `createApplication` are not counted.
 */
#include "support/InterruptingAccessibility.h"

namespace navorel {

namespace {

class InterruptingElement final : public AccessibilityElement {
public:
    InterruptingElement(AXUIElement inner, std::shared_ptr<InterruptingAccessibility::State> state)
        : inner_(std::move(inner)), state_(std::move(state)) {}

    // The count, and so a possible interrupt, comes before the inner call, so that call already
    // sees whatever the interrupt changed.
    std::expected<AXValue, AXError> copyAttributeValue(std::string_view attribute) override {
        state_->count();
        auto value = inner_->copyAttributeValue(attribute);
        if (!value) return value;
        // A single element value is wrapped and returned as a new value.
        if (auto* element = std::get_if<AXUIElement>(&*value)) return AXValue(wrap(*element));
        if (auto* list = std::get_if<std::vector<AXUIElement>>(&*value)) {
            // A list of elements is wrapped in place, one entry at a time, before the value is
            // returned.
            for (auto& element : *list) element = wrap(element);
        }
        return value;
    }
    std::expected<void, AXError> setAttributeValue(std::string_view attribute, const AXValue& value) override {
        state_->count();
        return inner_->setAttributeValue(attribute, value);
    }
    std::expected<void, AXError> performAction(std::string_view action) override {
        state_->count();
        return inner_->performAction(action);
    }
    std::expected<int, AXError> processIdentifier() override {
        state_->count();
        return inner_->processIdentifier();
    }
    // Passed through unwrapped and uncounted.
    std::string identity() const override { return inner_->identity(); }

private:
    AXUIElement wrap(const AXUIElement& element) const {
        // A null element stays null instead of being wrapped.
        return element ? std::make_shared<InterruptingElement>(element, state_) : nullptr;
    }
    AXUIElement inner_;
    std::shared_ptr<InterruptingAccessibility::State> state_;
};

} // namespace

void InterruptingAccessibility::State::count() {
    // Fires only when the count equals `afterCalls` exactly, so a value of 0 or less never fires.
    // The atomic exchange keeps the interrupt to one run even if calls come from several threads.
    if (++calls == afterCalls && !done.exchange(true)) interrupt();
}

InterruptingAccessibility::InterruptingAccessibility(std::shared_ptr<Accessibility> inner, long afterCalls,
                                                     std::function<void()> interrupt)
    : inner_(std::move(inner)), state_(std::make_shared<State>()) {
    state_->afterCalls = afterCalls;
    state_->interrupt = std::move(interrupt);
}

AXUIElement InterruptingAccessibility::createApplication(int processIdentifier) {
    // The application element is wrapped, and every element read through it is wrapped in turn.
    return std::make_shared<InterruptingElement>(inner_->createApplication(processIdentifier), state_);
}

} // namespace navorel
