#pragma once

#include <string>
#include <vector>

namespace navorel::bench {

struct ProcessRun {
    int status = -1;  // the exit code; -1 when it did not exit normally
    std::string out;
    double milliseconds = 0;
};

// Starts the program with these arguments and the current environment,
// standard input from /dev/null, and times it from start to exit.
ProcessRun runTimed(const std::vector<std::string>& arguments);

double median(std::vector<double> values);

} // namespace navorel::bench
