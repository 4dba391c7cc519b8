/*
 * Starts the program of a desktop entry, or hands a URL to the desktop. startProgramOf turns the
 * entry's Exec line into arguments and launches the installed program detached, passing the
 * entry's location so it is marked. openWithDesktopHandler checks that the URL has a scheme, finds
 * xdg-open on the search path and launches it detached.
 */
#include "ProgramOpening.h"

#include "Workspace/ProcessLauncher.h"

#include <algorithm>
#include <cctype>

namespace navorel {

namespace {
bool hasURLScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}
} // namespace

std::expected<DetachedProcess, WorkspaceError> startProgramOf(const std::filesystem::path& location,
                                                              const DesktopEntry& entry,
                                                              const InstalledEntry& application) {
    const auto arguments = execArguments(entry.exec);
    if (!arguments) return std::unexpected(WorkspaceError{location.string() + " has no Exec line that can be run"});
    std::filesystem::path folder;
    // Only an absolute Path is used; a relative or empty one leaves `folder` empty, so no chdir is
    // made.
    if (!entry.path.empty() && entry.path.front() == '/') folder = entry.path;
    auto launched = launchDetachedInSession(application.program, *arguments, folder, location);
    if (!launched) return std::unexpected(WorkspaceError{launched.error()});
    return *launched;
}

bool openWithDesktopHandler(std::string_view url) {
    // A URL always starts with its scheme, so it can never pass for an option.
    if (!hasURLScheme(url)) return false;
    const auto opener = resolveExecutable("xdg-open", searchPath());
    if (!opener) return false;
    // Only whether the launch succeeded is answered, not whether xdg-open opened the URL.
    return launchDetached(*opener, {"xdg-open", std::string(url)}).has_value();
}

} // namespace navorel
