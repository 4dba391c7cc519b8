/*
 * Reads whole small files and parses /proc/<pid>/stat into a ProcessStat. The command is the text
 * between the first '(' and the last ')', and the whitespace-split fields after it give the state,
 * parent, session and start time. startedAtSeconds converts that start time from clock ticks to
 * seconds.
 */
#include "Workspace/ProcessStat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace navorel {

std::optional<std::string> readSmallFile(const std::string& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string contents;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0) contents.append(buffer, static_cast<std::size_t>(count));
    ::close(descriptor);
    // The loop ends on 0 at end of file or on a negative count after a read error; after an error,
    // the partial contents are dropped.
    if (count < 0) return std::nullopt;
    return contents;
}

std::optional<ProcessStat> readProcessStat(int pid) {
    const auto stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    // The name may hold spaces and parentheses: it ends at the last ')'.
    const auto open = stat->find('(');
    const auto close = stat->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessStat info;
    info.pid = pid;
    info.command = stat->substr(open + 1, close - open - 1);
    std::istringstream fields(stat->substr(close + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(std::move(value));
    // After the name: state, parent, process group, session ... and the
    // start time as the 22nd field.
    if (values.size() < 20) return std::nullopt;
    // values[0] is the stat file's third field, so each index is the field number minus 3.
    info.state = values[0].empty() ? '?' : values[0][0];
    // values[1] is the parent (field 4) and values[3] the session (field 6).
    info.parent = std::atoi(values[1].c_str());
    info.session = std::atoi(values[3].c_str());
    // values[19] is field 22, the start time in clock ticks since boot.
    info.startTime = std::strtoull(values[19].c_str(), nullptr, 10);
    return info;
}

double ProcessStat::startedAtSeconds() const {
    // Computed on the first call only; with 100 ticks per second, a startTime of 12345 gives
    // 123.45.
    static const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return static_cast<double>(startTime) / ticksPerSecond;
}

} // namespace navorel
