/*
 * Fills the System section: the OS name comes from /etc/os-release, kernel and architecture from
 * uname, and session type and desktop from the environment. Values that cannot be found read
 * "unknown".
 */
#include "DiagnosticsReport/LiveDiagnosticsReportBuilder.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>

namespace navorel {

namespace {
// Takes the first PRETTY_NAME line; a missing or unreadable file ends the loop at once and gives
// "unknown".
std::string osReleaseName() {
    std::ifstream file("/etc/os-release");
    std::string line;
    while (std::getline(file, line)) {
        if (!line.starts_with("PRETTY_NAME=")) continue;
        // 12 is the length of "PRETTY_NAME=", so only the value remains.
        std::string value = line.substr(12);
        // One matching pair of quotes is stripped, so PRETTY_NAME="Foo 1" gives Foo 1; a lone
        // quote character is kept.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return "unknown";
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty variables both read "unknown".
    return value && *value ? value : "unknown";
}
} // namespace

DiagnosticsReportSection SystemMetadataReporter::report() const {
    DiagnosticsReportSection section{"System", {}, {}};
    section.rows.emplace_back("Operating System", osReleaseName());
    utsname names{};
    // When uname fails, the Kernel and Architecture rows are left out rather than marked unknown.
    if (uname(&names) == 0) {
        section.rows.emplace_back("Kernel", std::string(names.sysname) + " " + names.release);
        section.rows.emplace_back("Architecture", names.machine);
    }
    section.rows.emplace_back("Session Type", environmentValue("XDG_SESSION_TYPE"));
    section.rows.emplace_back("Desktop", environmentValue("XDG_CURRENT_DESKTOP"));
    return section;
}

} // namespace navorel
