/*
 * Reads a desktop entry's text into DesktopEntry, turns its Exec line into an argument list and
 * finds the executable its program names. parse scans the text line by line, keeps the first value
 * of each known key inside "[Desktop Entry]" groups and resolves key-file escapes; load only reads
 * the file and hands its bytes to parse. execArguments unquotes first and strips field codes
 * afterwards, and resolveExecutable checks each candidate's file type and execute permission.
 */
#include "Workspace/DesktopEntry.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace navorel {

namespace {
// Trims spaces, tabs and carriage returns, so CRLF line endings leave no stray \r; an all-blank
// line becomes empty.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string unescapedValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // Not a key-file escape: left for the Exec quoting rules.
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

// Only the exact text "true" sets a flag; "True" or "1" leave it false.
bool isTrue(std::string_view value) { return value == "true"; }

// Field codes that stand alone as an argument expand to file names, URLs,
// the icon or the entry itself; none of that is passed on a plain launch.
bool isFieldCodeArgument(std::string_view argument) {
    return argument.size() == 2 && argument[0] == '%' && std::string_view("fFuUdDnNickvm").find(argument[1]) != std::string_view::npos;
}

std::string withoutFieldCodes(std::string_view argument) {
    std::string out;
    // Each '%' consumes the character after it: "%%" leaves one '%', any other code vanishes with
    // its letter ("--file=%f" becomes "--file="), and a lone trailing '%' is dropped.
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%') {
            out += argument[i];
        } else if (i + 1 < argument.size()) {
            if (argument[i + 1] == '%') out += '%';
            ++i;
        }
    }
    return out;
}
} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text) {
    DesktopEntry entry;
    bool inGroup = false;
    bool sawGroup = false;
    // One flag per row of fields below, in the same order and count, so the first value of a key
    // wins over later repeats, even across several [Desktop Entry] groups.
    bool seen[8] = {};
    std::size_t start = 0;
    // start may pass one beyond the text's end, which ends the loop for lines that continue early;
    // key lines that end the text stop at the break below.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header closes the group, so its keys are skipped; a later [Desktop
            // Entry] header opens it again.
            inGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Keys compare exactly, so a localised key such as Name[de] matches no field.
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string value = unescapedValue(trimmed(line.substr(equals + 1)));
        struct Field {
            std::string_view key;
            std::string* text;
            bool* flag;
        };
        const Field fields[] = {{"Type", &entry.type, nullptr},          {"Name", &entry.name, nullptr},
                                {"Exec", &entry.exec, nullptr},          {"TryExec", &entry.tryExec, nullptr},
                                {"Path", &entry.path, nullptr},          {"Hidden", nullptr, &entry.hidden},
                                {"NoDisplay", nullptr, &entry.noDisplay}, {"StartupWMClass", &entry.startupWMClass, nullptr}};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (fields[i].key != key || seen[i]) continue;
            seen[i] = true;
            if (fields[i].text) *fields[i].text = value;
            else *fields[i].flag = isTrue(value);
        }
        if (end == text.size()) break;
    }
    // Keys without any [Desktop Entry] header answer none, while an empty group answers an entry
    // whose fields are all empty.
    if (!sawGroup) return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::load(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are; a file that cannot be opened answers none, like a
    // text without the group.
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream contents;
    contents << stream.rdbuf();
    return parse(contents.str());
}

std::optional<std::vector<std::string>> execArguments(std::string_view exec) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Unquoted spaces, tabs and newlines end an argument; runs of them add no empty arguments.
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument) arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        // Quoted parts join the text around them into one argument: a"b c" gives "ab c", and ""
        // alone gives an empty argument.
        inArgument = true;
        if (c == '"') {
            bool closed = false;
            for (++i; i < exec.size(); ++i) {
                if (exec[i] == '"') {
                    closed = true;
                    break;
                }
                // Inside double quotes a backslash escapes only ", `, $ and itself; before any
                // other character it is kept.
                if (exec[i] == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos)
                    ++i;
                current += exec[i];
            }
            if (!closed) return std::nullopt;
        } else if (c == '\'') {
            // Single quotes take everything up to the next one literally, backslashes included.
            const auto close = exec.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            current += exec.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else {
            current += c;
        }
    }
    if (inArgument) arguments.push_back(std::move(current));

    std::vector<std::string> kept;
    for (const auto& argument : arguments) {
        // Field codes are dropped after unquoting, so a quoted "%f" goes too; "gedit %U" leaves
        // just ["gedit"].
        if (isFieldCodeArgument(argument)) continue;
        kept.push_back(withoutFieldCodes(argument));
    }
    // An empty first argument, from "" or from text made only of codes such as "%z", names no
    // program.
    if (kept.empty() || kept.front().empty()) return std::nullopt;
    return kept;
}

std::optional<std::filesystem::path> resolveExecutable(std::string_view program, std::string_view searchPath) {
    // is_regular_file follows symbolic links and access checks execute permission for the
    // process's real user; a filesystem error counts as unusable.
    auto usable = [](const std::filesystem::path& candidate) {
        std::error_code error;
        return std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0;
    };
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string_view::npos) {
        std::filesystem::path candidate(program);
        // A relative path would depend on whatever folder the application runs in.
        if (candidate.is_relative() || !usable(candidate)) return std::nullopt;
        return candidate;
    }
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        auto end = searchPath.find(':', start);
        if (end == std::string_view::npos) end = searchPath.size();
        const std::string_view folder = searchPath.substr(start, end - start);
        start = end + 1;
        // Empty and relative folders in the search path are skipped, so "/usr/bin::bin" tries only
        // /usr/bin; the first usable match wins.
        if (!folder.empty() && folder.front() == '/') {
            const auto candidate = std::filesystem::path(folder) / program;
            if (usable(candidate)) return candidate;
        }
        if (end == searchPath.size()) break;
    }
    return std::nullopt;
}

} // namespace navorel
