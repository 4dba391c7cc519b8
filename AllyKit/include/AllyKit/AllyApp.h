#pragma once

#include "AllyKit/AllyError.h"
#include "AllyKit/AllyHelpers.h"
#include "Workspace/Workspace.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace navorel {

class AllyMenuBar;
class AllyWindow;

// The handle on one running application, made afresh for every lookup. Its
// menu bar is read once and kept for the handle's life.
class AllyApp final : public AllyHelpersProtocol, public std::enable_shared_from_this<AllyApp> {
public:
    // The application's element comes from the accessibility dependency.
    static std::shared_ptr<AllyApp> make(std::shared_ptr<RunningApplication> app);

    const std::shared_ptr<RunningApplication>& app() const { return app_; }
    const AXUIElement& element() const override { return element_; }
    int pid() const;

    // `appHasNoMenuBar` when the application answered and shows none,
    // `appNotResponding` when it did not answer in time, `appQuit` when it
    // is gone. Then nothing is kept and the next call asks again.
    std::expected<AllyMenuBar, AllyError> menuBar();

    // The element in the active window that holds the application's
    // keyboard focus, read afresh. `noValue` while none does (no window is
    // active, or the application has put its focus on nothing yet),
    // `cannotComplete` when it did not answer in time, `invalidUIElement`
    // when it is not on the accessibility bus or gone.
    std::expected<AXUIElement, AXError> focusedElement() const;

    // Read afresh on every call; false when unreadable.
    bool isFrontmost() const;
    bool isHidden() const;

    // The application's windows, read afresh on every call: the elements of
    // its window list that are windows, in list order.
    std::vector<std::shared_ptr<AllyWindow>> windows();
    // Null when the application has none (or it is no window).
    std::shared_ptr<AllyWindow> mainWindow();
    std::shared_ptr<AllyWindow> focusedWindow();
    // The first window with this number; null when no window has it.
    std::shared_ptr<AllyWindow> window(std::uint32_t id);
    // The number as decimal digits (an optional plus sign before them, a
    // minus sign only before zeros, nothing else); null when the text is no
    // such number or no window has it.
    std::shared_ptr<AllyWindow> window(std::string_view id);

private:
    AllyApp(std::shared_ptr<RunningApplication> app, AXUIElement element);

    std::shared_ptr<RunningApplication> app_;
    AXUIElement element_;
    AXUIElement menuBar_;
};

} // namespace navorel
