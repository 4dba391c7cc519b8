/*
 * Implements the live bundle from build constants and the process's executable path, and the test
 * bundle from its plain fields. The live bundle looks resources up next to its executable, accepts
 * only plain file names, and returns a path only when a regular file exists there.
 */
#include "AppDetails/Bundle.h"

#include "BuildConstants.h"

#include <system_error>

namespace navorel {

namespace {
// A resource is named by a plain file name; anything that could lead out of
// the resource folder names no resource.
bool isPlainFileName(std::string_view name) {
    // A slash or a dot name could lead out of the folder, and a NUL would cut the name short once
    // it is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> existingFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error-code overload gives false instead of throwing; directories and missing paths name
    // no resource.
    if (std::filesystem::is_regular_file(path, error)) return path;
    return std::nullopt;
}
} // namespace

const LiveBundle& LiveBundle::main() {
    static const LiveBundle bundle;
    return bundle;
}

std::optional<std::string> LiveBundle::bundleIdentifier() const { return std::string(build_constants::bundleIdentifier); }

std::optional<nlohmann::json> LiveBundle::object(std::string_view infoDictionaryKey) const {
    if (infoDictionaryKey == "CFBundleIdentifier") return nlohmann::json(build_constants::bundleIdentifier);
    if (infoDictionaryKey == "CFBundleName") return nlohmann::json(build_constants::bundleName);
    if (infoDictionaryKey == "CFBundleShortVersionString") return nlohmann::json(build_constants::shortVersion);
    if (infoDictionaryKey == "CFBundleVersion") return nlohmann::json(build_constants::bundleVersion);
    return std::nullopt;
}

std::optional<std::filesystem::path> LiveBundle::pathForResource(std::string_view name) const {
    if (!isPlainFileName(name)) return std::nullopt;
    auto executable = executablePath();
    if (!executable) return std::nullopt;
    const auto folder = executable->parent_path();
    // The build-tree folder is tried before the installed one, so a file present in both is taken
    // from Resources.
    for (const auto& candidate : {folder / "Resources" / name, folder / ".." / "share" / "navorel" / name}) {
        // Drops the dot-dot step: /opt/app/bin/../share/navorel/a.json becomes
        // /opt/app/share/navorel/a.json.
        if (auto found = existingFile(candidate)) return found->lexically_normal();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> LiveBundle::executablePath() const {
    std::error_code error;
    // Linux's link to the running executable; when it cannot be read there is no path.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

std::optional<nlohmann::json> FakeBundle::object(std::string_view infoDictionaryKey) const {
    // A test may assign any JSON, so a dictionary that is not an object answers no key.
    if (!infoDictionary.is_object()) return std::nullopt;
    auto it = infoDictionary.find(infoDictionaryKey);
    if (it == infoDictionary.end()) return std::nullopt;
    return *it;
}

std::optional<std::filesystem::path> FakeBundle::pathForResource(std::string_view name) const {
    // Unlike the live bundle, names are not checked and the file is not tested for existence.
    auto it = resources.find(name);
    if (it == resources.end()) return std::nullopt;
    return it->second;
}

} // namespace navorel
