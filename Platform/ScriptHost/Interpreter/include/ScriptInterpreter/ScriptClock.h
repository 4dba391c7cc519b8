#pragma once

#include <atomic>
#include <memory>

namespace navorel {

// The time a script run sees: its deadline is measured on it and its delays
// pass on it.
class ScriptClock {
public:
    virtual ~ScriptClock() = default;
    virtual double now() = 0;
    virtual void sleep(double seconds) = 0;
};

// The continuous clock of the machine.
class LiveScriptClock final : public ScriptClock {
public:
    double now() override;
    void sleep(double seconds) override;
};

// For tests: delays return at once and move the clock forward by their
// length, while the real time that passes still counts, so a script that
// never delays is bounded as on the live clock.
class VirtualScriptClock final : public ScriptClock {
public:
    double now() override;
    void sleep(double seconds) override;
    // Seconds that delays have added so far.
    double slept() const { return slept_.load(); }

private:
    std::atomic<double> slept_{0};
};

} // namespace navorel
