#pragma once

#include "Updater/FeedItem.h"

#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace navorel {

// Formatted notes longer than this are cut (see makeFormattedReleaseNotes).
// Parsing, styling and laying out the notes run on the main thread while
// the window opens and grow with their size; at this size they take well
// under a second whatever the notes' shape, even on a busy machine. The
// notes of one release are a small fraction of it.
inline constexpr std::size_t formattedReleaseNotesLimit = 32 * 1024;

// The update window's view of release notes that the feed marks as
// "markdown" or "html": the Markdown view with its safe rendering, which
// loads no file and no remote image, and hands a clicked link to
// `openLink`. HTML is turned into Markdown first, so it passes the same
// rendering. Null for notes without a format or in any other format, which
// the window shows as plain text.
//
// Notes over the limit are cut after the last whole block that fits and end
// with a line saying so, linked to the full notes (the notes' own address,
// else the release page) when the feed names them. The cut keeps what
// people read first, the top of the notes, formatted as written; showing
// the whole as plain text instead would lose the formatting and the links
// for every part and would still be slow to lay out.
QWidget* makeFormattedReleaseNotes(const FeedItem& item, std::function<void(const std::string& url)> openLink,
                                   QWidget* parent);

} // namespace navorel
