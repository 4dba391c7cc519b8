/*
 * Captures what SystemLog writes while the given function runs. Standard error is pointed at a new
 * temporary file, and copying to standard error is on only around the call. The old stderr is then
 * restored, and the file is read back and removed; if no file can be made, nothing runs and the
 * result is empty.
 */
#include "TestSupport/LoggedLines.h"

#include "Logging/SystemLog.h"
#include "TestSupport/FileContents.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace navorel::testing {

std::string loggedLines(const std::function<void()>& write) {
    std::string path = (std::filesystem::temp_directory_path() / "navorel-log-XXXXXX").string();
    const int file = ::mkstemp(path.data());
    if (file < 0) return {};
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    SystemLog::copyToStandardError(true);
    write();
    SystemLog::copyToStandardError(false);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    std::string lines = fileContents(path);
    ::unlink(path.c_str());
    return lines;
}

} // namespace navorel::testing
