/*
 * Wraps an element with the window role and reads or changes its frame and its minimised,
 * full-screen and maximised state. Geometry is measured against Screen::main(): positions are
 * given relative to the origin of that display's bounds and limited by its visible size. The move
 * and resize methods return this window, or null when the frame or screen cannot be read; the flag
 * setters also return null when nothing had to change. Button lookup walks the window's element
 * tree through an explicit stack.
 */
#include "AllyKit/AllyWindow.h"

#include "AllyKit/AllyElement.h"
#include "AllyKit/Screen.h"

#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace navorel {

namespace {

// A window is floating when its subrole is one of these; an unreadable subrole is "" and counts as
// not floating.
constexpr std::array floatingSubroles{std::string_view("AXFloatingWindow"), std::string_view("AXSystemFloatingWindow")};
// How far a maximised window may fall short of the visible area.
constexpr double maximizedLeniency = 10;

// Values no window has (not finite, beyond 64 bits) count as 0.
double whole(double value) {
    // The 9.2e18 bound matches the one in stringValueFor and keeps the truncated value inside
    // 64-bit range.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
    return std::trunc(value);
}

// Below `low` gives `low`, above `high` gives `high`; with a screen too small
// for the range, `high` wins over `low`, and a value that is no number gives
// `low`.
double clamped(double value, double low, double high) {
    // Traces: clamped(5000, 0, 1439) gives 1439; clamped(NaN, 1, 800) gives 1; clamped(5, 10, 3)
    // gives 3, because high is applied last.
    if (std::isnan(value) || value < low) value = low;
    if (value > high) value = high;
    return value;
}

std::optional<double> real(std::optional<int> value) {
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
}

} // namespace

std::shared_ptr<AllyWindow> AllyWindow::make(std::shared_ptr<AllyApp> app, AXUIElement element) {
    if (roleOf(element) != kAXWindowRole) return nullptr;
    return std::shared_ptr<AllyWindow>(new AllyWindow(std::move(app), std::move(element)));
}

std::optional<std::uint32_t> AllyWindow::id() const {
    auto number = valueFor<std::int64_t>(element_, kAXWindowNumberAttribute);
    // A negative number or one above 32 bits is treated as no id at all, not truncated.
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

std::string AllyWindow::title() const { return titleOf(element_); }

bool AllyWindow::isSameWindowAs(std::string_view applicationAttribute) const {
    std::optional<std::uint32_t> other;
    if (app_) {
        // Reads the window the application names under the given attribute and compares its id
        // with this window's id.
        if (auto element = valueFor<AXUIElement>(app_->element(), applicationAttribute))
            if (auto window = make(app_, *element)) other = window->id();
    }
    return other == id();
}

bool AllyWindow::isMain() const { return isSameWindowAs(kAXMainWindowAttribute); }

bool AllyWindow::isFocused() const { return isSameWindowAs(kAXFocusedWindowAttribute); }

bool AllyWindow::isMaximized() const {
    const auto screen = Screen::main();
    if (!screen) return false;
    const auto frame = windowFrame();
    if (!frame) return false;
    const CGRect& visible = screen->visibleBounds;
    // Traced with a visible area of 1440x875: a frame at the same origin measuring 1432x867 counts
    // as maximized, while 1425x875 does not, because it is 15 short in width.
    if (*frame == visible) return true;
    return frame->origin == visible.origin && frame->size.width >= visible.size.width - maximizedLeniency &&
           frame->size.height >= visible.size.height - maximizedLeniency;
}

bool AllyWindow::isMinimized() const { return getBoolValue(kAXMinimizedAttribute); }

bool AllyWindow::isFullScreen() const { return getBoolValue(kAXFullScreenAttribute); }

bool AllyWindow::isModal() const { return getBoolValue(kAXModalAttribute); }

bool AllyWindow::isFloating() const { return std::ranges::find(floatingSubroles, subroleOf(element_)) != floatingSubroles.end(); }

std::vector<std::shared_ptr<AllyButton>> AllyWindow::buttons() const {
    std::vector<std::shared_ptr<AllyButton>> out;
    // Collects every button at any depth, in depth-first order starting from the window itself.
    for (auto& element : descendants(element_))
        if (auto button = AllyButton::make(app_, std::move(element))) out.push_back(std::move(button));
    return out;
}

std::optional<CGRect> AllyWindow::windowFrame() const {
    const auto position = valueFor<CGPoint>(element_, kAXPositionAttribute);
    // Position and size must both read; the components are truncated toward zero, as in
    // visibleBoundsOf.
    if (!position) return std::nullopt;
    const auto size = valueFor<CGSize>(element_, kAXSizeAttribute);
    if (!size) return std::nullopt;
    return CGRect{{whole(position->x), whole(position->y)}, {whole(size->width), whole(size->height)}};
}

std::shared_ptr<AllyWindow> AllyWindow::focus() {
    (void)action(element_, kAXRaiseAction);
    return shared_from_this();
}

std::shared_ptr<AllyWindow> AllyWindow::setFlag(std::string_view attribute, bool shouldBe) {
    // Null means that the flag already had the wanted value, or that it could not be read and the
    // wanted value was false; otherwise the write is attempted and its result is not checked.
    if (getBoolValue(attribute) == shouldBe) return nullptr;
    setBoolValue(attribute, shouldBe);
    return shared_from_this();
}

std::shared_ptr<AllyWindow> AllyWindow::minimize(bool shouldBe) { return setFlag(kAXMinimizedAttribute, shouldBe); }

std::shared_ptr<AllyWindow> AllyWindow::fullscreenize(bool shouldBe) { return setFlag(kAXFullScreenAttribute, shouldBe); }

std::shared_ptr<AllyWindow> AllyWindow::maximize(bool shouldBe) {
    // Maximizing is a toggle through the zoom button, so the current state is checked first; a
    // window without a readable zoom button returns null.
    if (isMaximized() == shouldBe) return nullptr;
    auto zoomButton = valueFor<AXUIElement>(element_, kAXZoomButtonAttribute);
    if (!zoomButton) return nullptr;
    (void)action(*zoomButton, kAXZoomWindowAction);
    return shared_from_this();
}

std::shared_ptr<AllyWindow> AllyWindow::moveToPixelPosition(std::optional<double> x, std::optional<double> y) {
    const auto frame = windowFrame();
    if (!frame) return nullptr;
    const auto screen = Screen::main();
    if (!screen) return nullptr;
    const CGSize& visible = screen->visibleBounds.size;
    const CGPoint& origin = screen->bounds.origin;
    CGPoint target = frame->origin;
    // The coordinate is measured from the display's bounds origin and clamped to the visible size
    // minus one. For a display at x 1440 with a visible width of 1920, x = 5000 becomes 1440 +
    // 1919 = 3359.
    if (x) target.x = origin.x + clamped(*x, 0, visible.width - 1);
    if (y) target.y = origin.y + clamped(*y, 0, visible.height - 1);
    if (element_) (void)element_->setAttributeValue(kAXPositionAttribute, target);
    return shared_from_this();
}

std::shared_ptr<AllyWindow> AllyWindow::moveToPixelPosition(std::optional<int> x, std::optional<int> y) {
    return moveToPixelPosition(real(x), real(y));
}

std::shared_ptr<AllyWindow> AllyWindow::moveToPercentagePosition(std::optional<int> x, std::optional<int> y) {
    const auto frame = windowFrame();
    if (!frame) return nullptr;
    const auto screen = Screen::main();
    if (!screen) return nullptr;
    const CGSize& visible = screen->visibleBounds.size;
    // For example, with a visible width of 1440, x = 50 gives 720; percentages are clamped to 0 to
    // 100.
    const double targetX = x ? std::clamp(*x, 0, 100) * visible.width / 100 : frame->origin.x;
    const double targetY =
        y ? (screen->bounds.size.height - visible.height) + std::clamp(*y, 0, 100) * visible.height / 100 : frame->origin.y;
    return moveToPixelPosition(std::optional<double>(targetX), std::optional<double>(targetY));
}

std::shared_ptr<AllyWindow> AllyWindow::resizeToPixelSize(std::optional<double> width, std::optional<double> height) {
    const auto frame = windowFrame();
    if (!frame) return nullptr;
    const auto screen = Screen::main();
    if (!screen) return nullptr;
    const CGSize& visible = screen->visibleBounds.size;
    CGSize target = frame->size;
    // Sizes are clamped from 1 up to the visible width and height, so a window can neither vanish
    // nor exceed the visible area.
    if (width) target.width = clamped(*width, 1, visible.width);
    if (height) target.height = clamped(*height, 1, visible.height);
    if (element_) (void)element_->setAttributeValue(kAXSizeAttribute, target);
    return shared_from_this();
}

std::shared_ptr<AllyWindow> AllyWindow::resizeToPixelSize(std::optional<int> width, std::optional<int> height) {
    return resizeToPixelSize(real(width), real(height));
}

std::shared_ptr<AllyWindow> AllyWindow::resizeToScreenPercentage(std::optional<int> width, std::optional<int> height) {
    const auto frame = windowFrame();
    if (!frame) return nullptr;
    const auto screen = Screen::main();
    if (!screen) return nullptr;
    const CGSize& visible = screen->visibleBounds.size;
    // Percentages are clamped to 1 to 100, so 0 gives 1% and never a zero-sized window; for
    // example, a width of 50 over 1440 visible gives 720.
    const double targetWidth = width ? std::clamp(*width, 1, 100) * visible.width / 100 : frame->size.width;
    const double targetHeight = height ? std::clamp(*height, 1, 100) * visible.height / 100 : frame->size.height;
    return resizeToPixelSize(std::optional<double>(targetWidth), std::optional<double>(targetHeight));
}

std::expected<std::shared_ptr<AllyButton>, AllyError> AllyWindow::findButton(std::string_view title, bool findBySubstring,
                                                                             bool includeDisabled) const {
    std::vector<std::shared_ptr<AllyButton>> candidates;
    for (auto& button : buttons())
        if (findBySubstring ? button->isPartiallyTitled(title) : button->isTitled(title)) candidates.push_back(std::move(button));
    if (candidates.empty()) return std::unexpected(AllyError::buttonNotFound);
    // With includeDisabled, the first candidate is returned even if it is disabled; otherwise it
    // is the first enabled one, and buttonInactive means that matches exist but none is enabled.
    if (includeDisabled) return candidates.front();
    for (auto& button : candidates)
        if (button->isEnabled()) return button;
    return std::unexpected(AllyError::buttonInactive);
}

std::vector<AXUIElement> AllyWindow::descendants(const AXUIElement& element) const {
    std::vector<AXUIElement> out;
    std::unordered_set<std::string> seen;
    // Depth first with an explicit stack: another application decides how
    // deep its tree is.
    std::vector<AXUIElement> stack{element};
    while (!stack.empty()) {
        AXUIElement next = std::move(stack.back());
        stack.pop_back();
        // Null elements and identities already seen are skipped, so an element reachable twice is
        // visited once.
        if (!next || !seen.insert(next->identity()).second) continue;
        // The starting element is itself returned when it is a button.
        if (roleOf(next) == kAXButtonRole) out.push_back(next);
        auto children = childrenOf(next);
        // Children are pushed in reverse so that the first child is popped first, keeping document
        // order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(std::move(*it));
    }
    return out;
}

} // namespace navorel
