/*
 * Gives one test its own scripts folder in a fresh temporary directory. It also overrides the
 * folder, script host, error reporting, JSON log and user defaults dependencies with fakes the
 * test can inspect. The destructor deletes the folder again.
 */
#include "support/RunEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace navorel::testing {

namespace {
// mkdtemp replaces XXXXXX in the buffer with a unique suffix and creates the directory. On failure
// the result is an empty path.
std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "navorel-run-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}
} // namespace

// The header declares scriptsFolder and jsonLog_ before the overrides, so both are set before
// these lambdas capture them.
RunEnvironment::RunEnvironment()
    : scriptsFolder(freshFolder()),
      folderOverride_([folder = scriptsFolder] { return std::optional<std::filesystem::path>(folder); }),
      jsonLogOverride_([log = jsonLog_](std::string_view line) {
          std::lock_guard lock(log->mutex);
          log->lines.emplace_back(line);
      }) {}

RunEnvironment::~RunEnvironment() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(scriptsFolder, ignored);
}

std::vector<ErrorValue> RunEnvironment::reportedErrors() const {
    std::vector<ErrorValue> errors;
    for (const auto& capture : reporting->captures()) {
        // Captures without an error value are skipped.
        if (capture.error) errors.push_back(*capture.error);
    }
    return errors;
}

std::vector<std::string> RunEnvironment::tempFileNames() const {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // If the Temp folder is missing, the iterator ends at once and the list is empty.
    for (const auto& entry : std::filesystem::directory_iterator(tempFolder(), error)) files.push_back(entry.path());
    return fileNames(files);
}

std::vector<std::string> RunEnvironment::jsonFailureLines() const {
    std::lock_guard lock(jsonLog_->mutex);
    return jsonLog_->lines;
}

std::optional<std::string> RunEnvironment::storedBrowserVersion(const std::string& id) const {
    // The stored object maps each browser identifier to a JSON string. The version is read from
    // inside that string.
    const auto stored = defaults->object("e09e6ffa");
    if (!stored || !stored->contains(id)) return std::nullopt;
    const auto state = nlohmann::json::parse(stored->at(id).get<std::string>());
    return state.at("version").get<std::string>();
}

std::vector<std::string> fileNames(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.filename().string());
    // Names are sorted so results do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace navorel::testing
