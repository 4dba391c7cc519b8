#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// How one program is run to its end.
struct ProgramRunOptions {
    // The program's whole environment, as NAME=value entries; none: ours.
    std::optional<std::vector<std::string>> environment;
    std::filesystem::path input = "/dev/null";
    // A program still running after this is killed, and its run counts as not ended.
    std::chrono::milliseconds limit{std::chrono::seconds(90)};
};

// What one run of a program printed and how it ended.
struct ProgramRun {
    bool started = false;
    bool timedOut = false;
    int status = -1;     // the exit code; -1 when it did not exit by itself
    std::string out;
    std::string err;
    std::chrono::duration<double, std::milli> took{};  // from start to exit
};

// Runs `arguments` (the first one the program's path) and waits for its end.
// Its output is kept in memory files, so nothing is left on disk and a
// program that fills a pipe never blocks.
ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramRunOptions& options = {});

// Our environment with `added` (NAME=value entries) put over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& added);

} // namespace navorel
