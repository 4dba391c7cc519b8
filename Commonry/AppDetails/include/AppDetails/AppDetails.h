#pragma once

#include "AppDetails/Bundle.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace navorel {

// The running application's identity and circumstances. Each value is worked
// out on its first read and kept for the life of the process.
struct AppDetails {
    using Date = std::chrono::system_clock::time_point;

    static const std::string& idString();
    static const std::string& name();
    static const std::string& version();
    static const std::string& build();
    // "1.4.0 (212)"
    static const std::string& versionWithBuild();
    // "com.example.app / 1.4.0 (212) / PID: 4711", for the launch log line.
    static const std::string& details();
    static Date buildDate();
    static bool isPreviewBuild();
    static bool isSandboxed();

    // The same values over any bundle, with their fallbacks.
    static std::string idString(const BundleInfoProviding& bundle);
    static std::string name(const BundleInfoProviding& bundle);
    static std::string version(const BundleInfoProviding& bundle);
    static std::string build(const BundleInfoProviding& bundle);
    static std::string versionWithBuild(const BundleInfoProviding& bundle);
    static std::string details(const BundleInfoProviding& bundle, pid_t processIdentifier);
    // The creation date of the "Info.plist" resource, else of the executable,
    // else `now()`.
    static Date buildDate(const Bundle& bundle, const std::function<Date()>& now);
    // True only for the exact value "1".
    static bool isPreviewBuild(const char* previewVariable);
    // True when `probe` is not writable.
    static bool isSandboxed(const std::filesystem::path& probe);
};

} // namespace navorel
