#include "DevTools/ChromiumProfileLock.h"

#include "Processes/ProcessProgram.h"

#include <unistd.h>

#include <charconv>
#include <climits>

namespace navorel {

std::optional<ChromiumProfileLock> readChromiumProfileLock(const std::filesystem::path& userDataDir) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(userDataDir / "SingletonLock", ec).string();
    // Host names may hold dashes; the process id follows the last one.
    const auto dash = target.rfind('-');
    if (ec || dash == std::string::npos || dash == 0) return std::nullopt;
    pid_t pid = 0;
    const char* first = target.data() + dash + 1;
    const char* last = target.data() + target.size();
    auto [end, error] = std::from_chars(first, last, pid);
    if (error != std::errc() || end != last || first == last || pid <= 0) return std::nullopt;
    return ChromiumProfileLock{target.substr(0, dash), pid};
}

void removeStaleChromiumProfileLock(const std::filesystem::path& userDataDir) {
    std::error_code ec;
    // Links only: the socket's and cookie's targets lie in a temporary
    // folder the gone browser made, which is no business of ours.
    for (const char* link : {"SingletonLock", "SingletonSocket", "SingletonCookie"}) {
        std::filesystem::remove(userDataDir / link, ec);
    }
}

std::string thisHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

bool ChromiumProfileLock::holds(const std::function<bool(const std::filesystem::path&)>& isBrowserProgram) const {
    if (host != thisHostName()) return true;
    const auto program = programOfProcess(pid);
    return program && isBrowserProgram && isBrowserProgram(*program);
}

std::string ChromiumProfileLock::staleHolder() const {
    const std::string process = "process " + std::to_string(pid);
    if (const auto program = programOfProcess(pid)) return process + " runs " + program->string() + ", no browser";
    return process + " has ended";
}

} // namespace navorel
