#pragma once

#include <string>

namespace navorel {

// Turns accessibility on for the desktop session, as assistive tools do: sets
// `IsEnabled` of `org.a11y.Status` on the session bus's accessibility bus
// launcher, which keeps it for the session (and in the desktop's settings),
// and announces the bus on the X display where the launcher did not.
// GTK programs take part in accessibility anyway. A Qt program decides once,
// at its start, from this switch (or a screen reader's), and follows no
// later change: one started before stays out of reach until it is
// restarted. False, with the reason in `why`, when the session bus, the
// launcher or the display did not answer.
bool turnOnSessionAccessibility(std::string* why);

} // namespace navorel
