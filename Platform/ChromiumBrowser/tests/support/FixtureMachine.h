#pragma once

#include "ChromiumBrowser/ChromiumBrowserLocator.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace navorel {

// A throw-away machine for browser discovery: a root for install locations,
// a bin folder for PATH, a /proc-like folder and a home.
class FixtureMachine {
public:
    FixtureMachine();
    ~FixtureMachine();
    FixtureMachine(const FixtureMachine&) = delete;
    FixtureMachine& operator=(const FixtureMachine&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }

    std::filesystem::path installExecutable(const std::string& absolute, bool executable = true) const;
    std::filesystem::path installCommand(const std::string& name) const { return installExecutable("/bin/" + name); }

    void addProcess(pid_t pid, const std::string& exe, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}) const;
    // A process whose title was rewritten: its command line is one line.
    void addRewrittenProcess(pid_t pid, const std::string& exe, const std::string& title) const;
    // What a running Chromium leaves in its profile folder and its process.
    void lockProfile(const std::filesystem::path& userDataDir, pid_t pid) const;
    void addOpenFile(pid_t pid, int fd, const std::filesystem::path& file) const;
    void setWorkingFolder(pid_t pid, const std::filesystem::path& folder) const;
    void removeProcess(pid_t pid) const;
    void writeActivePort(const std::filesystem::path& userDataDir, unsigned short port) const;

    // The machine as discovery sees it; only the given ports answer.
    BrowserHost host(std::set<unsigned short> answeringPorts = {}) const;

private:
    std::filesystem::path root_;
};

} // namespace navorel
