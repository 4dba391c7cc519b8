#pragma once

#include "AllyKit/AllyApp.h"
#include "AllyKit/AllyButton.h"
#include "AllyKit/AllyError.h"
#include "AllyKit/AllyHelpers.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// The handle on one window of another application. Every read goes to the
// element afresh. The operations that change the window answer the window,
// or null when they did nothing (no readable frame, no main screen, nothing
// to change); an answered window does not mean the change was carried out.
// Geometry is in global coordinates, origin at the primary display's top
// left; positions and sizes are clamped to the main screen's visible area.
class AllyWindow final : public AllyHelpersProtocol, public std::enable_shared_from_this<AllyWindow> {
public:
    // None unless the element is a window.
    static std::shared_ptr<AllyWindow> make(std::shared_ptr<AllyApp> app, AXUIElement element);

    const std::shared_ptr<AllyApp>& app() const { return app_; }
    const AXUIElement& element() const override { return element_; }

    // The window system's number for the window; none when unknown.
    std::optional<std::uint32_t> id() const;
    std::string title() const;
    // Whether the application's main (focused) window has the same number;
    // also true when neither number is known.
    bool isMain() const;
    bool isFocused() const;
    // The frame is the main screen's visible area, give or take 10 points
    // at the far edges.
    bool isMaximized() const;
    bool isMinimized() const;
    bool isFullScreen() const;
    bool isModal() const;
    bool isFloating() const;
    std::vector<std::shared_ptr<AllyButton>> buttons() const;
    // Each component truncated toward zero.
    std::optional<CGRect> windowFrame() const;

    std::shared_ptr<AllyWindow> focus();
    std::shared_ptr<AllyWindow> minimize(bool shouldBe);
    // Presses the zoom button when the state differs; null without one.
    std::shared_ptr<AllyWindow> maximize(bool shouldBe);
    std::shared_ptr<AllyWindow> fullscreenize(bool shouldBe);
    // An absent coordinate or dimension keeps the window's own.
    std::shared_ptr<AllyWindow> moveToPixelPosition(std::optional<double> x, std::optional<double> y);
    std::shared_ptr<AllyWindow> moveToPixelPosition(std::optional<int> x, std::optional<int> y);
    std::shared_ptr<AllyWindow> moveToPercentagePosition(std::optional<int> x, std::optional<int> y);
    std::shared_ptr<AllyWindow> resizeToPixelSize(std::optional<double> width, std::optional<double> height);
    std::shared_ptr<AllyWindow> resizeToPixelSize(std::optional<int> width, std::optional<int> height);
    std::shared_ptr<AllyWindow> resizeToScreenPercentage(std::optional<int> width, std::optional<int> height);

    // The first of `buttons` with this title (or holding it, with
    // `findBySubstring`) that is enabled, unless `includeDisabled`.
    std::expected<std::shared_ptr<AllyButton>, AllyError> findButton(std::string_view title, bool findBySubstring,
                                                                     bool includeDisabled) const;

    // The buttons of the subtree at `element`, in pre-order. An element met
    // again (the tree of another application may hold a cycle) is not walked
    // again.
    std::vector<AXUIElement> descendants(const AXUIElement& element) const;

private:
    AllyWindow(std::shared_ptr<AllyApp> app, AXUIElement element) : app_(std::move(app)), element_(std::move(element)) {}

    bool isSameWindowAs(std::string_view applicationAttribute) const;
    std::shared_ptr<AllyWindow> setFlag(std::string_view attribute, bool shouldBe);

    std::shared_ptr<AllyApp> app_;
    AXUIElement element_;
};

} // namespace navorel
