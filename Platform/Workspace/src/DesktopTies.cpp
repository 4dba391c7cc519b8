/*
 * Ties windows and launched processes to desktop entries by name. WindowEntries indexes each
 * entry's lower-cased desktop id and StartupWMClass in multimaps. entriesOf looks up a window's
 * application id, desktop file and WM_CLASS instance and class in those maps, and returns sorted
 * entry indexes, each once. launchedDesktopFile reads the GIO launcher's mark from a NUL-separated
 * environment block and takes it only when the recorded pid is the given process. Matching ignores
 * case only for ASCII letters, because every key and every query goes through lowercasedASCII.
 */
#include "Workspace/DesktopTies.h"

#include <algorithm>
#include <charconv>

namespace navorel {

std::string lowercasedASCII(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char so that bytes above 127 reach std::tolower as non-negative
    // values, which it requires.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string desktopIDStem(std::string_view desktopID) {
    constexpr std::string_view suffix = ".desktop";
    // Only a trailing ".desktop" is removed: "app.desktop" gives "app", while "app.desktop.bak"
    // stays whole.
    if (desktopID.ends_with(suffix)) desktopID.remove_suffix(suffix.size());
    return std::string(desktopID);
}

namespace {
// A desktop-file property may hold the file's path or name; the id is its
// name without ".desktop".
std::string desktopIDIn(std::string_view property) {
    // Keeps what follows the last slash, so "/usr/share/applications/gedit.desktop" and
    // "gedit.desktop" both give "gedit".
    if (const auto slash = property.rfind('/'); slash != std::string_view::npos) property.remove_prefix(slash + 1);
    return desktopIDStem(property);
}

void addAll(const std::unordered_multimap<std::string, std::size_t>& index, const std::string& name,
            std::vector<std::size_t>& found) {
    // An empty name adds nothing, so a window mark that is not set matches no entry.
    if (name.empty()) return;
    const auto [first, last] = index.equal_range(lowercasedASCII(name));
    for (auto it = first; it != last; ++it) found.push_back(it->second);
}

// The value of `name` in a NUL-separated environment.
std::optional<std::string_view> variable(std::string_view environment, std::string_view name) {
    while (!environment.empty()) {
        // find gives npos for a last entry with no trailing NUL, and min clamps that to the end of
        // the block.
        const auto end = std::min(environment.find('\0'), environment.size());
        const std::string_view entry = environment.substr(0, end);
        // The size check and the '=' at name.size() keep "PATHX=1" or a bare "PATH" from matching
        // the name "PATH"; "PATH=" matches with an empty value.
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
        // Drops the entry and its NUL; min keeps the last entry from stepping past the end, which
        // empties the view and ends the loop.
        environment.remove_prefix(std::min(end + 1, environment.size()));
    }
    return std::nullopt;
}
} // namespace

// WM_CLASS holds the instance and then the class, each ended by NUL; with no NUL the whole
// property is the instance and windowClass is left empty.
void WindowMarks::setWMClass(std::string_view property) {
    const auto end = std::min(property.find('\0'), property.size());
    instance = std::string(property.substr(0, end));
    property.remove_prefix(std::min(end + 1, property.size()));
    windowClass = std::string(property.substr(0, std::min(property.find('\0'), property.size())));
}

// Entries are keyed by their index in `entries`, so entriesOf answers in positions of that vector;
// an empty StartupWMClass is never indexed.
WindowEntries::WindowEntries(const std::vector<EntryMarks>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        byDesktopID_.emplace(lowercasedASCII(entries[i].desktopID), i);
        if (!entries[i].startupWMClass.empty())
            byStartupWMClass_.emplace(lowercasedASCII(entries[i].startupWMClass), i);
    }
}

std::vector<std::size_t> WindowEntries::entriesOf(const WindowMarks& window) const {
    std::vector<std::size_t> found;
    addAll(byDesktopID_, window.applicationID, found);
    if (!window.desktopFile.empty()) addAll(byDesktopID_, desktopIDIn(window.desktopFile), found);
    const std::size_t beforeClass = found.size();
    addAll(byStartupWMClass_, window.instance, found);
    addAll(byStartupWMClass_, window.windowClass, found);
    // The instance and class are tried as desktop ids only when neither matched any
    // StartupWMClass, so an entry that names its window class is preferred over one whose id just
    // equals the class.
    if (found.size() == beforeClass) {
        addAll(byDesktopID_, window.instance, found);
        addAll(byDesktopID_, window.windowClass, found);
    }
    // Sorting and unique give ascending indexes, each once, when several marks hit the same entry.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::optional<std::filesystem::path> launchedDesktopFile(std::string_view environment, int pid) {
    const auto file = variable(environment, "GIO_LAUNCHED_DESKTOP_FILE");
    const auto launched = variable(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID");
    // Both variables must be present and the file path non-empty.
    if (!file || file->empty() || !launched) return std::nullopt;
    int launchedPid = 0;
    const auto [end, error] = std::from_chars(launched->data(), launched->data() + launched->size(), launchedPid);
    // The pid value must parse whole as a decimal int equal to `pid`: "123x" fails, and a process
    // that inherited the variables carries another pid and gets nothing.
    if (error != std::errc() || end != launched->data() + launched->size() || launchedPid != pid) return std::nullopt;
    return std::filesystem::path(*file);
}

} // namespace navorel
