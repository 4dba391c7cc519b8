#pragma once

#include "AllyKit/AllyHelpers.h"
#include "Workspace/Workspace.h"

#include <memory>
#include <optional>

namespace navorel {

class AllyMenuBar;

// The handle on one running application, made afresh for every lookup. Its
// menu bar is read once and kept for the handle's life.
class AllyApp final : public AllyHelpersProtocol, public std::enable_shared_from_this<AllyApp> {
public:
    // The application's element comes from the accessibility dependency.
    static std::shared_ptr<AllyApp> make(std::shared_ptr<RunningApplication> app);

    const std::shared_ptr<RunningApplication>& app() const { return app_; }
    const AXUIElement& element() const override { return element_; }
    int pid() const;

    // None when the application shows no menu bar; then nothing is kept and
    // the next call asks again.
    std::optional<AllyMenuBar> menuBar();

    // Read afresh on every call; false when unreadable.
    bool isFrontmost() const;
    bool isHidden() const;

private:
    AllyApp(std::shared_ptr<RunningApplication> app, AXUIElement element);

    std::shared_ptr<RunningApplication> app_;
    AXUIElement element_;
    AXUIElement menuBar_;
};

} // namespace navorel
