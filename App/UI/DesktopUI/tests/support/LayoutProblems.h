#pragma once

#include <string>
#include <vector>

class QWidget;

namespace navorel::testing {

// What a person would see as broken in a shown window: a text or picture
// drawn over another one, a text cut short because its widget is smaller
// than the text needs, and one cut off at the window's edge. Each problem is
// one line naming the widgets; none for a sound layout.
std::vector<std::string> layoutProblems(const QWidget& window);

} // namespace navorel::testing
