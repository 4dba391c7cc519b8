/*
 * Reads a process's exe link under procRoot and strips a trailing " (deleted)". A read error, such
 * as a vanished pid or refused access, or an empty target gives nothing.
 */
#include "Processes/ProcessProgram.h"

#include <string>
#include <string_view>

namespace navorel {

std::optional<std::filesystem::path> programOfProcess(pid_t pid, const std::filesystem::path& procRoot) {
    std::error_code ec;
    std::string program = std::filesystem::read_symlink(procRoot / std::to_string(pid) / "exe", ec).string();
    if (ec || program.empty()) return std::nullopt;
    static constexpr std::string_view deleted = " (deleted)";
    if (program.ends_with(deleted)) program.resize(program.size() - deleted.size());
    return program;
}

} // namespace navorel
