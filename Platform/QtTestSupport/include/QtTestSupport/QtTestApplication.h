#pragma once

#include <chrono>
#include <functional>

namespace navorel {

// The one QApplication of a widget test process, created on first use.
// Without a display chosen by the caller it runs on the offscreen platform,
// so widget tests need no X server.
void ensureQtApplication();

// Processes events until `condition` holds or the deadline passes; answers
// whether it held.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace navorel
