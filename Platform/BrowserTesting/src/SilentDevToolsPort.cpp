/*
 * Opens a loopback listener that never accepts connections. It can also write the profile files
 * that make a folder look as if a running browser owns it on that port.
 */
#include "BrowserTesting/SilentDevToolsPort.h"

#include "DevTools/ChromiumProfileLock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace navorel {

SilentDevToolsPort::SilentDevToolsPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the value-initialisation, so bind lets the kernel pick a free port,
    // which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The backlog only has to hold the few connections one test makes.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 64) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socket_ >= 0) ::close(socket_);
        throw std::runtime_error("cannot listen on a loopback port");
    }
    port_ = ntohs(address.sin_port);
}

SilentDevToolsPort::~SilentDevToolsPort() { ::close(socket_); }

void SilentDevToolsPort::holdProfile(const std::filesystem::path& userDataDir) const {
    std::filesystem::create_directories(userDataDir);
    // Without an error_code, create_symlink throws if a SingletonLock is already there. The link's
    // target is the host name, a dash and this process's id.
    std::filesystem::create_symlink(thisHostName() + "-" + std::to_string(::getpid()), userDataDir / "SingletonLock");
    std::ofstream(userDataDir / "DevToolsActivePort") << port_ << "\n/devtools/browser/silent\n";
}

} // namespace navorel
