#pragma once

#include <string>

namespace navorel {

// Turns accessibility on for the desktop session, as assistive tools do: sets
// `IsEnabled` of `org.a11y.Status` on the session bus's accessibility bus
// launcher, which keeps it for the session (and in the desktop's settings).
// GTK programs take part in accessibility anyway. A Qt program decides once,
// at its start, from this switch (or a screen reader's), and follows no
// later change: one started before stays out of reach until it is
// restarted. Qt 5 loses its registration now and then even when the switch
// was on (it registers before its connection to the accessibility bus is
// made, and does not try again); nothing outside the program changes that.
// False, with the reason in `why`, when the session bus or the launcher did
// not answer.
bool turnOnSessionAccessibility(std::string* why);

} // namespace navorel
