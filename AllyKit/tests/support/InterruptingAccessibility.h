#pragma once

#include "Accessibility/Accessibility.h"

#include <atomic>
#include <functional>
#include <memory>

namespace navorel {

// Passes every call on to another accessibility, and runs `interrupt` once,
// on the caller's thread, just before the call numbered `afterCalls` goes
// through: a way to make something happen in the middle of a lookup.
class InterruptingAccessibility final : public Accessibility {
public:
    InterruptingAccessibility(std::shared_ptr<Accessibility> inner, long afterCalls, std::function<void()> interrupt);

    AXUIElement createApplication(int processIdentifier) override;

    long calls() const { return state_->calls; }

    struct State {
        std::atomic<long> calls{0};
        long afterCalls;
        std::function<void()> interrupt;
        std::atomic<bool> done{false};
        void count();
    };

private:
    std::shared_ptr<Accessibility> inner_;
    std::shared_ptr<State> state_;
};

} // namespace navorel
