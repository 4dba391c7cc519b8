#include "Logging/SystemLog.h"

#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>

namespace navorel {

namespace {
int priorityOf(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return LOG_DEBUG;
    case LogLevel::info: return LOG_INFO;
    case LogLevel::notice: return LOG_NOTICE;
    case LogLevel::error: return LOG_ERR;
    case LogLevel::fault: return LOG_CRIT;
    }
    return LOG_INFO;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
    }
    return "info";
}

bool environmentIs(const char* name, const char* value) {
    const char* set = std::getenv(name);
    return set && std::strcmp(set, value) == 0;
}

// Tests run thousands of log lines; keep them out of the user's journal
// and off standard error unless asked for.
bool runningTests() {
    static const bool tests = environmentIs("NAVOREL_IS_RUNNING_TESTS", "YES");
    return tests;
}

bool journalEnabled() {
    static const bool enabled = !runningTests() || environmentIs("NAVOREL_LOG_IN_TESTS", "1");
    return enabled;
}

std::atomic<bool>& copiedToStandardError() {
    static std::atomic<bool> copied = false;
    return copied;
}

bool stderrRequested() {
    static const bool requested = environmentIs("NAVOREL_LOG_STDERR", "1");
    return requested || copiedToStandardError().load(std::memory_order_relaxed);
}

// Where journald listens; without it (a container, a system without
// systemd) sd_journal_send drops every line.
bool journalReachable() {
    static const bool reachable = ::access("/run/systemd/journal/socket", W_OK) == 0;
    return reachable;
}

// "2026-12-14T09:32:01.123+0100": local time with its offset, so that lines
// of a file kept for days read in order and say when.
std::string timestamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char seconds[32];
    char zone[8];
    std::strftime(seconds, sizeof seconds, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    char text[64];
    std::snprintf(text, sizeof text, "%s.%03ld%s", seconds, now.tv_nsec / 1000000, zone);
    return text;
}

void writeToStandardError(LogLevel level, const std::string& category, std::string_view message) {
    std::string line = timestamp() + " " + std::string(program_invocation_short_name) + "[" + std::to_string(::getpid()) + "] " +
                       levelName(level) + " " + category + ": ";
    line.append(message);
    line += '\n';
    // One write, so that lines of several threads do not interleave.
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}
} // namespace

SystemLog::SystemLog(std::string category) : category_(std::move(category)) {}

const std::string& SystemLog::subsystem() {
    static const std::string value = NAVOREL_BUNDLE_IDENTIFIER;
    return value;
}

void SystemLog::copyToStandardError(bool on) { copiedToStandardError().store(on, std::memory_order_relaxed); }

// To journald; to standard error as well with NAVOREL_LOG_STDERR=1, and
// instead when no journal takes the line, so that nothing is lost unseen.
void SystemLog::log(LogLevel level, std::string_view message, std::source_location where) const {
    bool toStandardError = stderrRequested();
    if (journalEnabled()) {
        bool sent = false;
        if (journalReachable()) {
            std::string file = "CODE_FILE=" + std::string(where.file_name());
            std::string line = "CODE_LINE=" + std::to_string(where.line());
            sent = sd_journal_send_with_location(file.c_str(), line.c_str(), where.function_name(),
                                                 "MESSAGE=%.*s", static_cast<int>(message.size()), message.data(),
                                                 "PRIORITY=%i", priorityOf(level),
                                                 "SUBSYSTEM=%s", subsystem().c_str(),
                                                 "CATEGORY=%s", category_.c_str(),
                                                 nullptr) >= 0;
        }
        toStandardError = toStandardError || !sent;
    }
    if (toStandardError) writeToStandardError(level, category_, message);
}

} // namespace navorel
