#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace navorel {

// The browser a Chromium-family profile folder says holds it: a running
// browser keeps a link "SingletonLock" in the folder that names its host and
// process, "<host name>-<pid>". A browser that crashed or was killed leaves
// the link behind, and its process id may since name another program.
struct ChromiumProfileLock {
    std::string host;
    pid_t pid = 0;

    // Whether the lock still holds, judged as the browser itself judges it:
    // on this host only a running process whose program `isBrowserProgram`
    // accepts holds it; a process we cannot see (gone, or in another process
    // namespace, where only its debugging port can tell) or one running some
    // other program does not. A lock of another host is taken to hold, since
    // nothing here can tell whether that browser still runs.
    bool holds(const std::function<bool(const std::filesystem::path&)>& isBrowserProgram) const;

    // What the process of a lock that does not hold is now, for the line
    // that says why the folder is taken over: "process 42 has ended", or
    // "process 42 runs /usr/bin/sleep, no browser".
    std::string staleHolder() const;
};

// None when no link names a holder.
std::optional<ChromiumProfileLock> readChromiumProfileLock(const std::filesystem::path& userDataDir);

// Removes what a browser that no longer holds the folder left of its
// single-instance lock (the lock, socket and cookie links), as a starting
// browser does when it takes such a folder over.
void removeStaleChromiumProfileLock(const std::filesystem::path& userDataDir);

// This machine's name as a browser writes it into its lock.
std::string thisHostName();

} // namespace navorel
