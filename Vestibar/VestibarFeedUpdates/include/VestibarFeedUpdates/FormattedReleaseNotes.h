#pragma once

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace navorel {

// The update window's view of release notes that the feed marks as
// "markdown" or "html": the Markdown view with its safe rendering, which
// loads no file and no remote image, and hands a clicked link to
// `openLink`. HTML is turned into Markdown first, so it passes the same
// rendering. Null for any other format, which the window shows as plain
// text.
QWidget* makeFormattedReleaseNotes(const std::string& notes, std::string_view format,
                                   std::function<void(const std::string& url)> openLink, QWidget* parent);

} // namespace navorel
