#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace navorel {

enum class LogLevel { debug, info, notice, error, fault };

// A system-log logger for one component. Lines go to journald with the
// application's bundle identifier as subsystem and the component's category,
// plus the caller's file, function and line.
class SystemLog {
public:
    explicit SystemLog(std::string category);

    const std::string& category() const { return category_; }
    static const std::string& subsystem();

    // While on, every line goes to standard error as well, wherever else it
    // goes. The application's start turns it on until it serves: whoever
    // started it (a terminal, the front end's log file) then sees how far a
    // start got that never served, journal or not.
    static void copyToStandardError(bool on);

    void log(LogLevel level, std::string_view message,
             std::source_location where = std::source_location::current()) const;
    void debug(std::string_view m, std::source_location w = std::source_location::current()) const { log(LogLevel::debug, m, w); }
    void info(std::string_view m, std::source_location w = std::source_location::current()) const { log(LogLevel::info, m, w); }
    void notice(std::string_view m, std::source_location w = std::source_location::current()) const { log(LogLevel::notice, m, w); }
    void error(std::string_view m, std::source_location w = std::source_location::current()) const { log(LogLevel::error, m, w); }
    void fault(std::string_view m, std::source_location w = std::source_location::current()) const { log(LogLevel::fault, m, w); }

private:
    std::string category_;
};

} // namespace navorel
