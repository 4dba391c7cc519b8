#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// The keys of a desktop entry's "[Desktop Entry]" group that the workspace
// uses, with the key-file escapes (\s \n \t \r \\) resolved. Localised
// variants ("Name[de]") are not read.
struct DesktopEntry {
    std::string type;
    std::string name;
    std::string exec;
    std::string tryExec;
    std::string path;
    // The WM_CLASS its windows carry, where it is not the desktop-file id.
    std::string startupWMClass;
    bool hidden = false;
    bool noDisplay = false;

    // None when the text has no "[Desktop Entry]" group.
    static std::optional<DesktopEntry> parse(std::string_view text);
    static std::optional<DesktopEntry> load(const std::filesystem::path& file);
};

// The arguments of an Exec line, unquoted, with the field codes (%f, %U,
// %i ...) removed and "%%" turned into "%". None when the line is empty or
// a quote is left open.
std::optional<std::vector<std::string>> execArguments(std::string_view exec);

// The executable file a program names: the path itself when it contains a
// slash, else the first match in the colon-separated `searchPath`. None
// when there is no such executable regular file.
std::optional<std::filesystem::path> resolveExecutable(std::string_view program, std::string_view searchPath);

} // namespace navorel
