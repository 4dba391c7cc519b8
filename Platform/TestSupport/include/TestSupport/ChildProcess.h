#pragma once

#include "TestSupport/Eventually.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// A program a test starts, in a process group of its own, killed with the
// group when the handle goes or the test process dies.
class ChildProcess {
public:
    // `environment` adds to (or, with none, removes from) the test's own.
    // Standard output goes to the file `output` when given, else nowhere.
    // Null when the program could not be started.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                             const std::map<std::string, std::optional<std::string>>& environment = {},
                                             std::optional<std::string> output = std::nullopt);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    bool isRunning();

    // Ends the whole group: SIGTERM, then SIGKILL after `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    explicit ChildProcess(int pid) : pid_(pid) {}
    int pid_ = -1;
    bool reaped_ = false;
};

// Ends `pid` with SIGKILL and reaps it where it is still this process's
// child (one it started, or an orphan handed to it as subreaper): until it is
// reaped, its process id names it and no other process. One reaped already
// gets no signal: its id may name another program's process by now.
void endIfStillOurs(int pid);

} // namespace navorel
