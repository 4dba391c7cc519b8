#pragma once

#include <string>

namespace navorel::bench {

// The least a program must do for each step, each run in a fresh process as
// the front end is: connect to the browser endpoint, then one step.

// Attaches to the page target and evaluates the expression there; prints its
// value as JSON. Answers the process's exit code.
int rawEvaluate(unsigned short port, const std::string& browserPath, const std::string& pageTargetId,
                const std::string& expression);

// Lists the tab targets with their titles and addresses; prints how many.
int rawListTabs(unsigned short port, const std::string& browserPath);

// Lists the tab targets and learns whether each one's page is still loading,
// which the target list does not say: attaches to every tab's page and reads
// its document's state. Prints how many tabs it listed.
int rawListTabsWithLoading(unsigned short port, const std::string& browserPath);

} // namespace navorel::bench
