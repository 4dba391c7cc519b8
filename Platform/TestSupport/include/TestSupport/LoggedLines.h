#pragma once

#include <functional>
#include <string>

namespace navorel::testing {

// The log lines written while `write` runs, as standard error shows them
// ("<time> <program>[<pid>] <level> <category>: <message>" each). A test
// process logs nowhere else: its journal lines are switched off.
std::string loggedLines(const std::function<void()>& write);

} // namespace navorel::testing
