#include "support/TextFieldProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport/Eventually.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace navorel::testing {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

std::optional<TextFieldProcess> TextFieldProcess::start(const std::string& executable, const std::string& display,
                                                            const std::filesystem::path& folder) {
    const auto file = folder / ("field-" + std::to_string(::getpid()) + "-" +
                                std::to_string(Clock::now().time_since_epoch().count()) + ".txt");
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        // No session bus: nothing may reach, or start, one outside the test.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/navorel-test-bus", 1);
        ::execl(executable.c_str(), executable.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    TextFieldProcess process(pid, file);
    auto ready = file;
    ready += ".ready";
    if (!eventually([&] { return std::filesystem::exists(ready); }, std::chrono::seconds(30))) return std::nullopt;
    return process;
}

TextFieldProcess::TextFieldProcess(TextFieldProcess&& other) noexcept
    : pid_(other.pid_), file_(std::move(other.file_)) {
    other.pid_ = -1;
}

TextFieldProcess::~TextFieldProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    auto ready = file_;
    ready += ".ready";
    std::filesystem::remove(ready, ignored);
    auto cleared = file_;
    cleared += ".cleared";
    std::filesystem::remove(cleared, ignored);
}

std::string TextFieldProcess::text() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TextFieldProcess::clear() const {
    auto cleared = file_;
    cleared += ".cleared";
    std::error_code ignored;
    std::filesystem::remove(cleared, ignored);
    ::kill(pid_, SIGUSR1);
    return eventually([&] { return std::filesystem::exists(cleared) && text().empty(); }, std::chrono::seconds(10));
}

} // namespace navorel::testing
