/*
 * Sorts programs by the file name of their program file alone, whatever folder it lies in. It also
 * finds where an interpreter's script stands among its arguments, and resolves absolute paths to
 * the files they lead to.
 */
#include "Interpreters.h"

#include <set>

namespace navorel {

bool isLauncher(const std::filesystem::path& program) {
    static const std::set<std::string> launchers{"env", "flatpak", "snap", "sh", "bash", "dash", "gtk-launch", "xdg-open"};
    return launchers.contains(program.filename().string());
}

bool isInterpreter(const std::filesystem::path& program) {
    const std::string name = program.filename().string();
    return name == "sh" || name == "bash" || name == "dash" || name.starts_with("python");
}

std::optional<std::size_t> scriptIndex(const std::vector<std::string>& arguments) {
    // Index 0 is the program's own name: for "bash -e run.sh" it returns 2, and for "python -c
    // code" none.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-c" || argument == "-m" || argument == "-") return std::nullopt;
        if (!argument.starts_with("-")) return i;
    }
    return std::nullopt;
}

std::filesystem::path canonicalFile(const std::filesystem::path& path) {
    if (!path.is_absolute()) return {};
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    // A path that leads to no existing file makes canonical fail, and then the result is empty.
    return error ? std::filesystem::path() : canonical;
}

} // namespace navorel
