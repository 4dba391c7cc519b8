#include "PrivateDirectory.h"

#include <cerrno>
#include <sys/stat.h>

namespace navorel {

std::error_code createPrivateDirectories(const std::filesystem::path& folder) {
    // Every run writes its scripts here: once the folder stands, one look
    // replaces a mkdir of each folder above it. Made anew when it went.
    struct stat existing {};
    if (::stat(folder.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return {};
    std::filesystem::path partial;
    for (const auto& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0) continue;
        const int error = errno;
        if (error != EEXIST) return {error, std::generic_category()};
    }
    std::error_code status;
    if (!std::filesystem::is_directory(folder, status)) {
        return status ? status : std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

} // namespace navorel
