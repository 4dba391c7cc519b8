#pragma once

#include "BrowserModel/ChromiumBrowserKind.h"
#include "EntryScan.h"
#include "Workspace/ProcessStat.h"

#include <filesystem>
#include <string>
#include <vector>

namespace navorel {

// What a process runs.
struct CommandLine {
    std::filesystem::path executable;     // empty when it cannot be told
    std::vector<std::string> arguments;   // its own name first
    std::filesystem::path workingFolder;  // read for interpreters only
    // The file it runs, canonical: the script an interpreter runs (a
    // relative one found from the process's working folder), else its
    // program file, which /proc names canonically. Empty when it cannot be
    // told. Two programs of one file name in different folders are
    // different files.
    std::filesystem::path runs;
};

// What process `pid`, whose program file is `executable`, runs.
CommandLine commandLineOf(int pid, std::filesystem::path executable);

// A process with its state and what it runs.
struct ProcessInfo : ProcessStat, CommandLine {};

// The supported browser the process runs, known by its program file, or
// what it was started as (a browser's wrapper script starts its binary
// under the wrapper's name); for an interpreter, by the script.
const ChromiumBrowserKind* browserRunBy(const CommandLine& process);

// The arguments it was given after what it runs (for an interpreter, after
// the script).
std::vector<std::string> givenArguments(const CommandLine& process);

// Whether the process runs the very file the entry runs.
bool runsProgramOf(const CommandLine& process, const InstalledEntry& entry);

// Whether it runs without windows (a headless browser).
bool isHeadless(const CommandLine& process);

} // namespace navorel
