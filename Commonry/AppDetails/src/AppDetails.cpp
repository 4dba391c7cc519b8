/*
 * Works out the application's identity from a bundle's information dictionary, falling back to
 * fixed texts, and dates the build from file birth times. The functions that take a bundle do the
 * work; the parameterless ones call them on the live bundle once and keep the result in a
 * function-local static, which C++ initialises only once even with concurrent first callers.
 */
#include "AppDetails/AppDetails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace navorel {

namespace {
// Only a string value counts: a number, null or boolean gives the fallback, so a CFBundleName of
// 42 reads as unknown.
std::string infoText(const BundleInfoProviding& bundle, std::string_view key, std::string_view fallback) {
    auto value = bundle.object(key);
    if (value && value->is_string()) return value->get<std::string>();
    return std::string(fallback);
}

// The file's birth time, where the file system records one.
std::optional<AppDetails::Date> creationDate(const std::filesystem::path& path) {
    struct statx attributes {};
    // Asks only for the birth time; a failing call, as for a missing file, gives no date.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &attributes) != 0) return std::nullopt;
    // File systems that keep no birth time leave this bit clear, and the zeroed field must not
    // then be taken for a date.
    if (!(attributes.stx_mask & STATX_BTIME)) return std::nullopt;
    return AppDetails::Date(std::chrono::duration_cast<AppDetails::Date::duration>(
        std::chrono::seconds(attributes.stx_btime.tv_sec) + std::chrono::nanoseconds(attributes.stx_btime.tv_nsec)));
}
} // namespace

std::string AppDetails::idString(const BundleInfoProviding& bundle) {
    return bundle.bundleIdentifier().value_or("notABundle");
}

std::string AppDetails::name(const BundleInfoProviding& bundle) { return infoText(bundle, "CFBundleName", "unknown"); }

std::string AppDetails::version(const BundleInfoProviding& bundle) {
    return infoText(bundle, "CFBundleShortVersionString", "0.0.0");
}

std::string AppDetails::build(const BundleInfoProviding& bundle) { return infoText(bundle, "CFBundleVersion", "0"); }

std::string AppDetails::versionWithBuild(const BundleInfoProviding& bundle) {
    return version(bundle) + " (" + build(bundle) + ")";
}

std::string AppDetails::details(const BundleInfoProviding& bundle, pid_t processIdentifier) {
    return idString(bundle) + " / " + versionWithBuild(bundle) + " / PID: " + std::to_string(processIdentifier);
}

// Tries the Info.plist resource first, then the executable, and asks the clock only when neither
// yields a birth time.
AppDetails::Date AppDetails::buildDate(const Bundle& bundle, const std::function<Date()>& now) {
    if (auto plist = bundle.pathForResource("Info.plist")) {
        if (auto date = creationDate(*plist)) return *date;
    }
    if (auto executable = bundle.executablePath()) {
        if (auto date = creationDate(*executable)) return *date;
    }
    return now();
}

bool AppDetails::isPreviewBuild(const char* previewVariable) {
    // The null check comes first, since strcmp must not be given a null pointer.
    return previewVariable != nullptr && std::strcmp(previewVariable, "1") == 0;
}

// A probe that does not exist is not writable either, so it counts as sandboxed.
bool AppDetails::isSandboxed(const std::filesystem::path& probe) { return ::access(probe.c_str(), W_OK) != 0; }

const std::string& AppDetails::idString() {
    static const std::string value = idString(LiveBundle::main());
    return value;
}

const std::string& AppDetails::name() {
    static const std::string value = name(LiveBundle::main());
    return value;
}

const std::string& AppDetails::version() {
    static const std::string value = version(LiveBundle::main());
    return value;
}

const std::string& AppDetails::build() {
    static const std::string value = build(LiveBundle::main());
    return value;
}

const std::string& AppDetails::versionWithBuild() {
    static const std::string value = versionWithBuild(LiveBundle::main());
    return value;
}

const std::string& AppDetails::details() {
    // The process id is read at the first call and then kept inside the text.
    static const std::string value = details(LiveBundle::main(), ::getpid());
    return value;
}

AppDetails::Date AppDetails::buildDate() {
    static const Date value = buildDate(LiveBundle::main(), [] { return std::chrono::system_clock::now(); });
    return value;
}

bool AppDetails::isPreviewBuild() {
    static const bool value = isPreviewBuild(std::getenv("XCODE_RUNNING_FOR_PREVIEWS"));
    return value;
}

bool AppDetails::isSandboxed() {
    static const bool value = isSandboxed("/tmp/sandbox_test");
    return value;
}

} // namespace navorel
