#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace navorel {

// The browser a Chromium-family profile folder says holds it: a running
// browser keeps a link "SingletonLock" in the folder that names its host and
// process, "<host name>-<pid>". A browser that crashed leaves the link behind.
struct ChromiumProfileLock {
    std::string host;
    pid_t pid = 0;

    // Whether the holder may still run: it runs on another host, or it is a
    // process we can see. A browser in another process namespace on this
    // host is one we cannot see; only its debugging port can tell.
    bool holderMayRun() const;
};

// None when no link names a holder.
std::optional<ChromiumProfileLock> readChromiumProfileLock(const std::filesystem::path& userDataDir);

// This machine's name as a browser writes it into its lock.
std::string thisHostName();

} // namespace navorel
