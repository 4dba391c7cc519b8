#include "DevTools/ChromiumProfileLock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

std::string thisHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

bool ChromiumProfileLock::holderMayRun() const {
    if (host != thisHostName()) return true;
    return kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace navorel
