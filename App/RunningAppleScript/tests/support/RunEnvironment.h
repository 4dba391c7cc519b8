#pragma once

#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorReportingService.h"
#include "RunningAppleScript/ApplicationScriptsFolder.h"
#include "ScriptHost/ScriptHost.h"
#include "EncodingExtensions/ParseJSON.h"
#include "UserDefaults/UserDefaults.h"
#include "support/DiagnosticsRecorder.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace navorel::testing {

// Everything a run reaches, replaced for one test: a scripts folder of its
// own, a scripted host, error tracking, the diagnostics log, the JSON
// failure lines and the user defaults.
class RunEnvironment {
public:
    RunEnvironment();
    ~RunEnvironment();

    std::filesystem::path scriptsFolder;
    std::filesystem::path tempFolder() const { return scriptsFolder / "Temp"; }

    std::shared_ptr<FakeScriptHost> host = std::make_shared<FakeScriptHost>();
    std::shared_ptr<FakeErrorReportingService> reporting = std::make_shared<FakeErrorReportingService>();
    DiagnosticsRecorder diagnostics;
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();

    // The errors sent to error tracking, in order.
    std::vector<ErrorValue> reportedErrors() const;
    // Names of the files in the Temp folder now.
    std::vector<std::string> tempFileNames() const;
    std::vector<std::string> jsonFailureLines() const;
    // The persisted version of the browser with this identifier; none when
    // nothing has been stored for it.
    std::optional<std::string> storedBrowserVersion(const std::string& id) const;

private:
    struct JSONLog {
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<JSONLog> jsonLog_ = std::make_shared<JSONLog>();

    DependencyOverride<ApplicationScriptsFolderKey> folderOverride_;
    DependencyOverride<ScriptHostKey> hostOverride_{host};
    DependencyOverride<ErrorReportingServiceKey> reportingOverride_{reporting};
    DependencyOverride<ParseJSONLogKey> jsonLogOverride_;
    DependencyOverride<UserDefaultsKey> defaultsOverride_{defaults};
};

// File names only, sorted.
std::vector<std::string> fileNames(const std::vector<std::filesystem::path>& files);

} // namespace navorel::testing
