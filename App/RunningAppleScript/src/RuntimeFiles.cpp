/*
 * Creates and fills the temporary files that a script run needs in a folder. claimRuntimeFiles
 * reserves one base name across several extensions by creating each file exclusively through
 * claimRuntimeFile. When any of them is taken it removes what it made and moves on to a numbered
 * name. writeFileAtomically then fills a claimed file by writing a hidden side file and renaming
 * it over the target.
 */
#include "RuntimeFiles.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace navorel {

namespace {
// Far more than concurrent runs ever need; a folder that full is broken.
constexpr int maximumClaimAttempts = 10000;

// Must be called right after the failing call, before anything else can change errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

void removeAll(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}
} // namespace

std::string runtimeFilesBasenameText(double seconds) {
    char buffer[64];
    // Without a precision, fixed to_chars gives the shortest digits that read back exactly; if the
    // buffer is too small, to_string's six-decimal form is used.
    const auto [end, failure] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string text = failure == std::errc() ? std::string(buffer, end) : std::to_string(seconds);
    // A whole number gets ".0" appended, so 757382400 gives "757382400.0".
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::error_code claimRuntimeFile(const std::filesystem::path& file) {
    // O_EXCL makes the call fail with EEXIST when the name exists, and O_NOFOLLOW refuses a
    // symbolic link. The file is closed at once, because it only reserves the name.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return lastError();
    ::close(descriptor);
    return {};
}

std::expected<RuntimeFilesClaim, std::error_code> claimRuntimeFiles(const std::filesystem::path& folder,
                                                                    std::string_view preferredBasename,
                                                                    const std::vector<std::string>& extensions) {
    for (int attempt = 1; attempt <= maximumClaimAttempts; ++attempt) {
        RuntimeFilesClaim claim;
        claim.basename = std::string(preferredBasename);
        // The first attempt uses the preferred name as it is; the second uses "<name>-2", and so
        // on.
        if (attempt > 1) claim.basename += "-" + std::to_string(attempt);

        bool taken = false;
        for (const auto& extension : extensions) {
            const auto file = folder / (claim.basename + "." + extension);
            if (const auto error = claimRuntimeFile(file)) {
                // Files already made under this base name are removed, so a name is never held in
                // part. A taken file moves on to the next name; any other error ends the claim.
                removeAll(claim.files);
                if (error == std::errc::file_exists) {
                    taken = true;
                    break;
                }
                return std::unexpected(error);
            }
            claim.files.push_back(file);
        }
        if (!taken) return claim;
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

std::error_code writeFileAtomically(const std::filesystem::path& file, std::string_view text) {
    // The side file sits in the same folder, so the rename stays on one file system; mkostemp
    // fills in the X's and creates the file exclusively.
    std::string side = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(side.data(), O_CLOEXEC);
    if (descriptor < 0) return lastError();

    std::error_code error;
    // Short writes continue from where they stopped, and an EINTR interruption is retried.
    for (std::size_t written = 0; written < text.size() && !error;) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno != EINTR) error = lastError();
        } else {
            written += static_cast<std::size_t>(count);
        }
    }
    if (::close(descriptor) != 0 && !error) error = lastError();
    if (!error && ::rename(side.c_str(), file.c_str()) != 0) error = lastError();
    // On any error the side file is removed and the target keeps its old contents.
    if (error) ::unlink(side.c_str());
    return error;
}

} // namespace navorel
