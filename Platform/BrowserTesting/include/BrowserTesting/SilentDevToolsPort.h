#pragma once

#include <filesystem>

namespace navorel {

// A loopback port that takes connections and never answers them: what a
// stopped (SIGSTOP) browser looks like from outside, since the kernel still
// completes its TCP handshakes. Nothing is ever accepted or read.
class SilentDevToolsPort {
public:
    SilentDevToolsPort();
    ~SilentDevToolsPort();
    SilentDevToolsPort(const SilentDevToolsPort&) = delete;
    SilentDevToolsPort& operator=(const SilentDevToolsPort&) = delete;

    unsigned short port() const { return port_; }

    // Leaves in the profile folder what a running browser leaves there: its
    // lock (naming this process, which runs) and the port file naming this
    // port, so that the folder's browser is found running.
    void holdProfile(const std::filesystem::path& userDataDir) const;

private:
    int socket_ = -1;
    unsigned short port_ = 0;
};

} // namespace navorel
