#pragma once

#include "EntryScan.h"
#include "Workspace/ProcessLauncher.h"
#include "Workspace/Workspace.h"

#include <expected>
#include <filesystem>
#include <string_view>

namespace navorel {

// Starts the program of the installed entry at `location`: its Exec line
// without its field codes, never through a shell, in the entry's working
// folder, marked in the program's environment as GIO's launchers mark it.
// Answers its first process and the session it began.
std::expected<DetachedProcess, WorkspaceError> startProgramOf(const std::filesystem::path& location,
                                  const DesktopEntry& entry, const InstalledEntry& application);

// Hands a URL with a scheme to xdg-open; false when it could not be handed over.
bool openWithDesktopHandler(std::string_view url);

} // namespace navorel
