#pragma once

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
// test process under the system's temporary directory.
struct ApplicationScriptsFolderKey {
    using Value = std::function<std::optional<std::filesystem::path>()>;
    static Value liveValue();
    static Value testValue();
};

// The folder as the live value finds it, given the environment's values (or
// none where a variable is unset).
std::optional<std::filesystem::path> applicationScriptsFolderPath(const char* xdgDataHome, const char* home);

} // namespace navorel
