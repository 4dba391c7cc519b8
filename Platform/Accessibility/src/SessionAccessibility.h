#pragma once

#include <string>

namespace navorel {

// Turns accessibility on for the desktop session, as assistive tools do: sets
// `IsEnabled` of `org.a11y.Status` on the session bus's accessibility bus
// launcher, which keeps it for the session (and in the desktop's settings).
// GTK programs take part in accessibility anyway. A Qt program decides once,
// at its start: where the launcher has not announced the bus on the X root
// window (on Wayland, for one), it takes part only when this switch (or a
// screen reader's) was on by then; Qt 6.4 does not follow a later change, so
// a Qt program started before stays out of reach until it is restarted.
// False, with the reason in `why`, when the session bus or the launcher did
// not answer.
bool turnOnSessionAccessibility(std::string* why);

} // namespace navorel
