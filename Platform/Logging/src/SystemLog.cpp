#include "Logging/SystemLog.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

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

// Tests run thousands of log lines; keep them out of the user's journal
// unless asked for.
bool journalEnabled() {
    static const bool enabled = [] {
        const char* tests = std::getenv("NAVOREL_IS_RUNNING_TESTS");
        const char* force = std::getenv("NAVOREL_LOG_IN_TESTS");
        return !(tests && std::strcmp(tests, "YES") == 0) || (force && std::strcmp(force, "1") == 0);
    }();
    return enabled;
}
} // namespace

SystemLog::SystemLog(std::string category) : category_(std::move(category)) {}

const std::string& SystemLog::subsystem() {
    static const std::string value = NAVOREL_BUNDLE_IDENTIFIER;
    return value;
}

void SystemLog::log(LogLevel level, std::string_view message, std::source_location where) const {
    if (!journalEnabled()) return;
    std::string file = "CODE_FILE=" + std::string(where.file_name());
    std::string line = "CODE_LINE=" + std::to_string(where.line());
    sd_journal_send_with_location(file.c_str(), line.c_str(), where.function_name(),
                                  "MESSAGE=%.*s", static_cast<int>(message.size()), message.data(),
                                  "PRIORITY=%i", priorityOf(level),
                                  "SUBSYSTEM=%s", subsystem().c_str(),
                                  "CATEGORY=%s", category_.c_str(),
                                  nullptr);
}

} // namespace navorel
