/*
 * Walks the XDG application folders and sorts each desktop entry into an installed application, an
 * entry whose command is missing, or nothing. scanEntries takes the folders in order, user data
 * first, and lists each folder's .desktop files by id. It skips ids already seen in an earlier
 * folder, loads each entry and classifies it through readEntry. readEntry checks TryExec and the
 * Exec program against the search path. installedEntry then fills in the browser identity, the
 * script an interpreter runs and the arguments after it.
 */
#include "EntryScan.h"

#include "Interpreters.h"
#include "Workspace/DesktopTies.h"
#include "Workspace/LinuxBrowsers.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace navorel {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give "".
    return value ? value : "";
}

std::vector<std::filesystem::path> applicationFolders() {
    std::vector<std::filesystem::path> folders;
    const std::string dataHome = environment("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts; otherwise HOME's .local/share is used, and with
    // neither absolute there is no user folder.
    if (!dataHome.empty() && dataHome.front() == '/') {
        folders.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (const std::string home = environment("HOME"); !home.empty() && home.front() == '/') {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    std::string dataDirs = environment("XDG_DATA_DIRS");
    // An empty or unset XDG_DATA_DIRS falls back to the XDG default folders.
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    std::stringstream parts(dataDirs);
    // Empty pieces and relative folders are skipped, so "/opt/share::rel" yields only
    // /opt/share/applications.
    for (std::string folder; std::getline(parts, folder, ':');) {
        if (!folder.empty() && folder.front() == '/') folders.emplace_back(std::filesystem::path(folder) / "applications");
    }
    return folders;
}

// Desktop entries of one folder by desktop-file id ("kde/app.desktop" is
// "kde-app.desktop"), in id order.
std::vector<std::pair<std::string, std::filesystem::path>> desktopFiles(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code error;
    // skip_permission_denied and the error_code keep unreadable or missing folders from throwing;
    // a missing folder sets error, and the loop does not run.
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
    // An error while stepping ends this folder's walk, keeping the files found so far.
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const auto& file = it->path();
        // is_regular_file follows links, so a link to an entry file counts, while a directory
        // named "*.desktop" is skipped.
        if (file.extension() != ".desktop" || !it->is_regular_file(error)) continue;
        std::string id = file.lexically_relative(folder).string();
        std::replace(id.begin(), id.end(), '/', '-');
        files.emplace_back(std::move(id), file);
    }
    // Sorting the pairs orders files by id (then path), which gives scanEntries its per-folder id
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

InstalledEntry installedEntry(const std::string& desktopID, const std::filesystem::path& file, const DesktopEntry& entry,
                              const std::vector<std::string>& arguments, const std::filesystem::path& program) {
    // The browser is looked for by desktop id, then by the resolved program, then by the Exec word
    // as written; arguments must be non-empty.
    const ChromiumBrowserKind* browser = linuxBrowserForDesktopID(desktopID);
    if (!browser) browser = linuxBrowserForProgram(program);
    if (!browser) browser = linuxBrowserForProgram(arguments.front());

    InstalledEntry application;
    const std::string stem = desktopIDStem(desktopID);
    // A browser takes its own bundle identifier and name; any other entry is known by its id stem
    // and named by its Name, or the stem when Name is empty.
    application.installed.bundleIdentifier = browser ? std::string(browser->bundleIdentifier) : stem;
    application.installed.name = browser ? std::string(browser->name) : (entry.name.empty() ? stem : entry.name);
    application.installed.location = file;
    application.desktopID = stem;
    application.startupWMClass = entry.startupWMClass;
    application.isBrowser = browser != nullptr;
    application.program = program;
    application.runs = program;
    // ownArguments counts the leading Exec words that name what runs: 1 for the program; for
    // "python3 tool.py -v" with scriptIndex giving 1 it becomes 2, leaving ["-v"].
    std::size_t ownArguments = 1;
    if (isInterpreter(program)) {
        if (const auto script = scriptIndex(arguments)) {
            application.runs = arguments[*script];
            // A relative script is resolved against the entry's Path folder when it has one.
            if (application.runs.is_relative() && !entry.path.empty()) application.runs = entry.path / application.runs;
            ownArguments = *script + 1;
        }
    }
    // A script the entry names relative to no folder, or one that is
    // missing, is no file a process could be found running.
    application.canonicalRuns = canonicalFile(application.runs);
    // Relies on ownArguments never exceeding arguments.size().
    application.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(ownArguments), arguments.end());
    return application;
}

} // namespace

std::string searchPath() {
    const std::string path = environment("PATH");
    // Without PATH the usual bin folders are searched.
    return path.empty() ? "/usr/local/bin:/usr/bin:/bin" : path;
}

EntryReading readEntry(const std::string& desktopID, const std::filesystem::path& file, const DesktopEntry& entry,
                       const std::string& path) {
    // Entries of another Type, and hidden ones, give nothing and are not reported as missing a
    // command.
    if (entry.type != "Application" || entry.hidden) return std::monostate{};
    const auto missing = [&](const std::string& command) {
        return EntryWithoutCommand{file, entry.name.empty() ? desktopIDStem(desktopID) : entry.name, command};
    };
    // A TryExec not found on the path makes the entry one without its command, named by TryExec,
    // before Exec is even parsed.
    if (!entry.tryExec.empty() && !resolveExecutable(entry.tryExec, path)) return missing(entry.tryExec);
    const auto arguments = execArguments(entry.exec);
    // An Exec line that cannot be split into arguments gives nothing.
    if (!arguments) return std::monostate{};
    const auto program = resolveExecutable(arguments->front(), path);
    if (!program) return missing(arguments->front());
    return installedEntry(desktopID, file, entry, *arguments, *program);
}

EntryScan scanEntries() {
    const std::string path = searchPath();
    EntryScan scan;
    std::set<std::string> seen;
    for (const auto& folder : applicationFolders()) {
        for (const auto& [desktopID, file] : desktopFiles(folder)) {
            // The id is marked seen before loading, so an id whose file fails to load still
            // shadows files of that id in later folders.
            if (!seen.insert(desktopID).second) continue;
            const auto entry = DesktopEntry::load(file);
            if (!entry) continue;
            auto reading = readEntry(desktopID, file, *entry, path);
            if (auto* application = std::get_if<InstalledEntry>(&reading)) {
                scan.applications.push_back(std::move(*application));
            } else if (auto* withoutCommand = std::get_if<EntryWithoutCommand>(&reading)) {
                // Ids that differ only in case: the first stands here too.
                scan.withoutCommand.try_emplace(lowercasedASCII(desktopIDStem(desktopID)), std::move(*withoutCommand));
            }
        }
    }
    return scan;
}

} // namespace navorel
