#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace navorel {

// The folder that holds the scripts the application runs, created when
// missing; none when it cannot be had. The runner keeps its temporary files
// in its "Temp" folder.
//
// Live: "$XDG_DATA_HOME/navorel/Scripts", or "~/.local/share/navorel/Scripts"
// when XDG_DATA_HOME is unset or not absolute. Test: a fresh folder of the
// test process under the system's temporary directory, named after the
// process ("navorel-scripts-<pid>-XXXXXX").
struct ApplicationScriptsFolderKey {
    using Value = std::function<std::optional<std::filesystem::path>()>;
    static Value liveValue();
    static Value testValue();
};

// Removes what killed runs left in the runner's "Temp" folder (their scripts
// hold user selectors and code): the files last changed before
// `changedBefore`, so that runs at work now keep theirs. The application calls
// it at start. Answers how many went.
std::size_t removeStaleTemporaryScripts(std::filesystem::file_time_type changedBefore);

// Removes the test folders in `temporary` of this user's processes that have
// ended, which could not remove their own (ended by a signal). Each test
// process does this once, before it makes its folder.
void removeTestScriptFoldersOfEndedProcesses(const std::filesystem::path& temporary);

// The folder as the live value finds it, given the environment's values (or
// none where a variable is unset).
std::optional<std::filesystem::path> applicationScriptsFolderPath(const char* xdgDataHome, const char* home);

} // namespace navorel
