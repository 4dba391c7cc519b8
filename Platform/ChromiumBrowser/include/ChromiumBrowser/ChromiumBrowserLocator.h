#pragma once

#include "BrowserModel/ChromiumBrowserKind.h"
#include "DevTools/DevToolsActivePort.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// What discovery looks at. The live host is this machine; tests point the
// folders at fixtures (a /proc-like folder of <pid>/cmdline, <pid>/environ,
// <pid>/exe, <pid>/cwd and <pid>/fd, a root under which the usual install locations are looked up,
// their own PATH) and answer the port check themselves.
struct BrowserHost {
    std::filesystem::path procRoot{"/proc"};
    std::filesystem::path fileSystemRoot{"/"};
    std::string searchPath;
    std::string home;
    std::string xdgConfigHome;  // empty: $HOME/.config
    std::string xdgDataHome;    // empty: $HOME/.local/share
    std::string xdgStateHome;   // empty: $HOME/.local/state
    bool hasDisplay = false;
    // Only browsers in our own profile folders may be driven: a running
    // browser elsewhere is left alone as if it were not running, and one is
    // started when none of ours runs. Set by NAVOREL_BROWSERS=own.
    bool ownBrowsersOnly = false;
    uid_t uid = 0;
    // Whether a browser answers at the endpoint; a DevToolsActivePort file
    // left behind by a browser that is gone names a port nobody answers on.
    std::function<bool(const DevToolsEndpoint&)> endpointAnswers;
    // The process owning the window in front, and whether a process shows a
    // window; empty functions: no display.
    std::function<std::optional<pid_t>()> frontmostWindowProcess;
    std::function<bool(pid_t)> hasWindow;

    static BrowserHost current();
};

struct RunningChromiumBrowser {
    pid_t pid = 0;
    std::filesystem::path userDataDir;
    // Present only when its DevToolsActivePort names a port that answers.
    std::optional<DevToolsEndpoint> endpoint;
};

struct ChromiumBrowserLocation {
    std::optional<std::filesystem::path> executable;  // none: not installed
    std::vector<RunningChromiumBrowser> running;       // main browser processes of this user
};

class ChromiumBrowserLocator {
public:
    explicit ChromiumBrowserLocator(BrowserHost host) : host_(std::move(host)) {}

    const BrowserHost& host() const { return host_; }

    ChromiumBrowserLocation locate(const ChromiumBrowserKind& kind) const;
    std::optional<std::filesystem::path> executable(const ChromiumBrowserKind& kind) const;
    // The main browser processes of this user (not their helpers), each with
    // its profile folder: from its command line, or, where Chromium rewrote
    // its title, the folder it holds locked; else the default folder.
    std::vector<RunningChromiumBrowser> running(const ChromiumBrowserKind& kind) const;

    // Whether a program (a process's executable) is this kind's browser: its
    // binary, or the command that starts it when that is the binary itself.
    std::function<bool(const std::filesystem::path&)> browserProgramTest(const ChromiumBrowserKind& kind) const;

    // The profile folder of our own in which a browser we start runs.
    std::filesystem::path ownProfileFolder(const ChromiumBrowserKind& kind) const;
    // Where the output of a browser we start goes: beside the application's
    // own log, "<state folder>/navorel/<bundle id>.log".
    std::filesystem::path logFile(const ChromiumBrowserKind& kind) const;
    // Whether a profile folder lies in the folder holding our own profile
    // folders (where a person may also start browsers for us to drive).
    bool isOwnProfile(const std::filesystem::path& userDataDir) const;

private:
    std::filesystem::path defaultUserDataDir(const ChromiumBrowserKind& kind,
                                             const std::filesystem::path& processFolder) const;

    BrowserHost host_;
};

} // namespace navorel
