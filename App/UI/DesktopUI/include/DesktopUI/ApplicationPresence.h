#pragma once

#include <memory>

namespace navorel {

// How the application presents itself on the desktop. `regular`: it shows
// its windows and has a place in the task bar; `accessory`: it works in the
// background without either.
enum class ActivationPolicy { regular, accessory };

// The desktop's view of the application: its activation policy and bringing
// it to the front.
class ApplicationPresence {
public:
    virtual ~ApplicationPresence() = default;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Brings the application's windows in front of other applications'.
    virtual void activate() = 0;
};

// Over the Qt application of this process. `accessory` hides its top-level
// windows, which takes them out of the task bar; `regular` lets windows show.
class LiveApplicationPresence final : public ApplicationPresence {
public:
    ActivationPolicy activationPolicy() const override { return policy_; }
    void setActivationPolicy(ActivationPolicy policy) override;
    void activate() override;

private:
    // A hidden launch starts without a place on the desktop.
    ActivationPolicy policy_ = ActivationPolicy::accessory;
};

// Records what was asked of it.
class FakeApplicationPresence final : public ApplicationPresence {
public:
    ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(ActivationPolicy newPolicy) override {
        policy = newPolicy;
        ++policyChanges;
    }
    void activate() override { ++activations; }

    ActivationPolicy policy = ActivationPolicy::accessory;
    int policyChanges = 0;
    int activations = 0;
};

struct ApplicationPresenceKey {
    using Value = std::shared_ptr<ApplicationPresence>;
    static Value liveValue() { return std::make_shared<LiveApplicationPresence>(); }
    static Value testValue() { return std::make_shared<FakeApplicationPresence>(); }
};

} // namespace navorel
