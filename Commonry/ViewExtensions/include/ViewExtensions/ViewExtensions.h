#pragma once

#include <Qt>

#include <functional>

class QLabel;
class QWidget;

namespace navorel {

// Takes all the width offered, down to none; heights stay the view's own.
QWidget* fullWidth(QWidget* view);
// Wraps onto as many lines as the text needs and is exactly as tall as them.
QLabel* multilineText(QLabel* label);
// Both of the above, with the text at the leading edge.
QLabel* fullWidthMultilineText(QLabel* label);
// The view itself when `shouldEmbed` is false; otherwise a vertical scroll
// area, its bar always shown, in which short content fills the visible
// height (placed by `alignment`) and long content scrolls. The scroll area
// takes ownership of the view.
QWidget* embedInScrollView(QWidget* view, bool shouldEmbed, Qt::Alignment alignment = Qt::AlignCenter);
// Calls `action` the first time the view appears and never again for the
// same view, however often it is hidden and shown.
QWidget* onAppearOnce(QWidget* view, std::function<void()> action);

} // namespace navorel
