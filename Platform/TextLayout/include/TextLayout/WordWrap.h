#pragma once

#include <functional>

class QTextEdit;

namespace navorel {

// Runs `setText`, which gives `view` a new text, and then sets the view to
// wrap at word boundaries, as text views do, unless a wrapping line of the
// text holds a run of characters too long to break anywhere but inside it:
// then the view wraps anywhere. Qt, wrapping at word boundaries, looks for
// the next boundary again for every line it makes of such a run, which
// takes time that grows with the square of the run's length (minutes for a
// megabyte on one line); wrapping anywhere lays it out in linear time.
// Text that people write has no such runs, so it wraps as before. A shown
// view lays out a new text at once, in the mode it has, so the text goes in
// while the view wraps anywhere.
void setTextAndWordWrap(QTextEdit& view, const std::function<void()>& setText);

} // namespace navorel
