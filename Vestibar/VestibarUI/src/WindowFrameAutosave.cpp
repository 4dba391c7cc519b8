/*
 * Persists a window frame in user defaults as the text "x y width height" under key(). It restores
 * the frame only when exactly four integers parse, both sizes are positive and the frame overlaps
 * one of the given screens. changelogWindowOrigin gives the fallback placement.
 */
#include "VestibarUI/WindowFrameAutosave.h"

#include <sstream>

namespace navorel {

WindowFrameAutosave::WindowFrameAutosave(std::shared_ptr<UserDefaults> defaults, std::string name)
    : defaults_(std::move(defaults)), name_(std::move(name)) {}

void WindowFrameAutosave::save(const QRect& frame) {
    if (!defaults_) return;
    defaults_->set(key(), std::to_string(frame.x()) + " " + std::to_string(frame.y()) + " " +
                              std::to_string(frame.width()) + " " + std::to_string(frame.height()));
}

std::optional<QRect> WindowFrameAutosave::restoredFrame(const std::vector<QRect>& screens) const {
    if (!defaults_) return std::nullopt;
    const auto text = defaults_->string(key());
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    int x = 0, y = 0, width = 0, height = 0;
    if (!(in >> x >> y >> width >> height) || width <= 0 || height <= 0) return std::nullopt;
    std::string rest;
    // Any trailing token, as in "1 2 3 4 5", rejects the whole value.
    if (in >> rest) return std::nullopt;
    const QRect frame(x, y, width, height);
    for (const auto& screen : screens) {
        if (screen.intersects(frame)) return frame;
    }
    return std::nullopt;
}

QPoint changelogWindowOrigin(const QRect& visibleFrame) {
    // A visible frame at (1920, 0) yields (2120, 100).
    return {visibleFrame.left() + 200, visibleFrame.top() + 100};
}

} // namespace navorel
