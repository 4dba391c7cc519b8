#include "support/TextFieldProcess.h"

#include <signal.h>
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
                                                            const std::filesystem::path& folder,
                                                            const std::vector<std::string>& options) {
    // The process id and clock reading keep fixtures of parallel tests from sharing a file.
    const auto file = folder / ("field-" + std::to_string(::getpid()) + "-" +
                                std::to_string(Clock::now().time_since_epoch().count()) + ".txt");
    std::vector<std::string> arguments{executable, file.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto process = ChildProcess::start(arguments,
                                       {{"DISPLAY", display},
                                        {"QT_QPA_PLATFORM", "xcb"},
                                        {"GDK_BACKEND", "x11"},
                                        {"NO_AT_BRIDGE", "1"},
                                        // No session bus: nothing may reach, or start, one outside the test.
                                        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/navorel-test-bus"}});
    if (!process) return std::nullopt;
    TextFieldProcess field(std::move(process), file);
    auto ready = file;
    ready += ".ready";
    // Returning none destroys `field`, which ends the child and removes its files.
    if (!eventually([&] { return std::filesystem::exists(ready); }, testing::fixtureStartLimit)) return std::nullopt;
    return field;
}

TextFieldProcess::~TextFieldProcess() {
    // A moved-from object holds no process and owns no files, so it does nothing.
    if (!process_) return;
    process_.reset();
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
    // The whole file as bytes; a missing file reads as empty.
    std::ifstream in(file_, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TextFieldProcess::clear() const {
    auto cleared = file_;
    cleared += ".cleared";
    std::error_code ignored;
    // A marker left by an earlier clear is removed first, so it cannot count as this clear's
    // answer.
    std::filesystem::remove(cleared, ignored);
    ::kill(process_->pid(), SIGUSR1);
    return eventually([&] { return std::filesystem::exists(cleared) && text().empty(); }, std::chrono::seconds(10));
}

} // namespace navorel::testing
