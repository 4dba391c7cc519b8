#include "RunningAppleScript/Scriptacular.h"

#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorReporter.h"
#include "PayloadDecoding.h"
#include "PrivateDirectory.h"
#include "RunningAppleScript/ApplicationScriptsFolder.h"
#include "RunningAppleScript/FrontmostBrowserDetection.h"
#include "RuntimeFiles.h"
#include "ScriptRunLog.h"
#include "StringExtensions/StringExtensions.h"

#include <algorithm>
#include <source_location>

namespace navorel {

namespace {
constexpr std::string_view javascriptExtension = "js";
constexpr std::string_view applescriptExtension = "applescript";

void report(const ErrorValue& error) { ErrorReporter().handle(error, nlohmann::json::object()); }
void report(const ScriptRunError& error) { ErrorReporter().handle(error, nlohmann::json::object()); }

// A failure of the file system, as error tracking receives it.
ErrorValue systemErrorValue(const std::error_code& error) {
    return ErrorValue{"POSIXError", "errno", error.value(), error.message()};
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// What an object the script could not get (-1728) means. Only a browser that
// cannot be got is one that is not installed; a window or tab that closed
// while the script ran (another action closed it, or the browser's windows
// changed under a fresh connection) is that object's own error, and any
// other object is the script's own failure (none here).
std::optional<ScriptRunError> missingObjectError(std::string_view text) {
    if (text.starts_with("Can’t get application")) return ScriptacularError::browserNotFound;
    if (text.starts_with("Can’t get tab")) return AppleScriptRuntimeError::tabNotFound;
    if (text.starts_with("Can’t get window")) return AppleScriptRuntimeError::windowNotFound;
    return std::nullopt;
}

// Creates the user-script task; the host's error text when it cannot.
std::optional<std::string> prepareScriptTask(ScriptHost& host, const std::filesystem::path& scriptURL) {
    auto error = host.prepareTask(scriptURL);
    if (!error) return std::nullopt;
    report(ScriptHostError{*error});
    diagnosticsLogError(std::string(errorTypeName(ScriptHostError{})), *error, "🔴 Couldn't initialize task:",
                        std::source_location::current());
    scriptacularLog().error("Couldn't initialize task: " + *error);
    return error;
}
} // namespace

template <class T>
ScriptRunResult<T> Scriptacular::run() {
    if (isBlank(applescript.payload)) {
        logRunFailure("reading the script", ScriptacularError::missingScript);
        report(ScriptacularError::missingScript);
        return std::unexpected(ScriptacularError::missingScript);
    }

    if (!isStandaloneApplescript && targetContext == TargetContext::focussed()) {
        auto detected = detectFrontmostBrowser();
        if (!detected) {
            logRunFailure("finding the browser in front", detected.error());
            return std::unexpected(detected.error());
        }
        targetContext = std::move(*detected);
    }
    // The browser's first answer is asked for while the script is composed,
    // written and read; it serves this run alone.
    const auto lookingAhead =
        isStandaloneApplescript ? nullptr : dependency<ScriptHostKey>()->lookAhead(std::string(targetContext.id()));

    if (!isBlank(javascript.payload)) {
        auto written = writeTempFile(javascript.wrappedSource(), true);
        if (!written) {
            logRunFailure("writing the JavaScript file", written.error());
            removeClaimedFiles();
            return std::unexpected(written.error());
        }
        tempJavascriptURL = std::move(*written);
    }

    const std::string script = isStandaloneApplescript ? applescript.rewriteHandlerNameAndReturns(applescript.payload)
                                                       : applescript.compose(argsSorted, javascript);
    auto written = writeTempFile(script, false);
    if (!written) {
        logRunFailure("writing the script file", written.error());
        // The JavaScript file, when there is one, goes too: nothing will run it.
        removeClaimedFiles();
        return std::unexpected(written.error());
    }
    tempApplescriptURL = std::move(*written);

    auto result = executeTempTask<T>(*tempApplescriptURL);
    finishRun();
    return result;
}

std::expected<std::filesystem::path, ScriptRunError> Scriptacular::writeTempFile(std::string_view text,
                                                                                 bool isJavascript) {
    const auto scriptsFolder = dependency<ApplicationScriptsFolderKey>()();
    if (!scriptsFolder) {
        report(ScriptacularError::unableToLocateApplicationScriptsFolder);
        return std::unexpected(ScriptacularError::unableToLocateApplicationScriptsFolder);
    }
    const auto folder = *scriptsFolder / "Temp";
    if (const auto error = createPrivateDirectories(folder)) {
        report(systemErrorValue(error));
        return std::unexpected(ScriptacularError::unableToCreateTempFolder);
    }

    const std::string extension(isJavascript ? javascriptExtension : applescriptExtension);
    if (!claimedBasename_) {
        // Both files of a run are claimed together, so that they keep one
        // base name even when another run holds a file of the other kind.
        std::vector<std::string> extensions{std::string(applescriptExtension)};
        if (isJavascript || !isBlank(javascript.payload)) extensions.emplace_back(javascriptExtension);
        auto claim = claimRuntimeFiles(folder, runtimeFilesBasenameText(runtimeFilesBasename), extensions);
        if (!claim) {
            report(systemErrorValue(claim.error()));
            return std::unexpected(ScriptacularError::unableToWrite);
        }
        claimedBasename_ = std::move(claim->basename);
        claimedFiles_ = std::move(claim->files);
    }

    const auto file = folder / (*claimedBasename_ + "." + extension);
    if (std::find(claimedFiles_.begin(), claimedFiles_.end(), file) == claimedFiles_.end()) {
        if (const auto error = claimRuntimeFile(file)) {
            report(systemErrorValue(error));
            return std::unexpected(ScriptacularError::unableToWrite);
        }
        claimedFiles_.push_back(file);
    }
    if (const auto error = writeFileAtomically(file, text)) {
        report(systemErrorValue(error));
        return std::unexpected(ScriptacularError::unableToWrite);
    }
    return file;
}

template <class T>
ScriptRunResult<T> Scriptacular::executeTempTask(const std::filesystem::path& scriptURL) {
    auto payload = executeTempTaskForPayload(scriptURL);
    if (!payload) {
        logRunFailure("running the script", payload.error());
        return std::unexpected(std::move(payload.error()));
    }
    auto decoded = decodePayload<T>(std::move(*payload));
    if (!decoded) logRunFailure("reading the script's reply", decoded.error());
    return decoded;
}

ScriptRunResult<std::string> Scriptacular::executeTempTaskForPayload(const std::filesystem::path& scriptURL) {
    const auto host = dependency<ScriptHostKey>();
    if (prepareScriptTask(*host, scriptURL)) {
        const ScriptRunError error = ScriptacularError::unableToWrite;
        diagnosticsLogError(std::string(errorTypeName(error)), errorDescription(error), std::nullopt,
                            std::source_location::current());
        scriptacularLog().error(errorDescription(error));
        return std::unexpected(error);
    }

    std::vector<std::string> arguments;
    arguments.reserve(argsSorted.size());
    for (const auto& [key, value] : argsSorted) arguments.push_back(value);

    // The version is recorded for the browser the script was composed for.
    const TargetContext target = targetContext;
    return handleScriptTaskCompletion(host->run(scriptURL, applescript.mainHandlerName, arguments), target);
}

ScriptRunResult<std::string> Scriptacular::handleScriptTaskCompletion(ScriptCompletion completion,
                                                                      const TargetContext& targetContext) {
    if (completion.error) {
        const ScriptHostError error{*completion.error};
        const std::string logged = scriptErrorSummary(error.description);
        diagnosticsLogError(std::string(errorTypeName(error)), logged, "🔴 Runtime error", std::source_location::current());
        scriptacularLog().error("Runtime error: " + logged);

        const std::string_view text = error.description;
        if (contains(text, "-1728")) {
            if (auto missing = missingObjectError(text)) return std::unexpected(*missing);
        }
        // A script that does not parse is passed on with the host's text, which
        // names the construct and its line; "Malformed script" alone says neither.
        if (contains(text, "(-2741)")) {
            report(error);
            return std::unexpected(error);
        }
        if (contains(text, "(-27")) {
            report(error);
            return std::unexpected(ScriptacularError::malformedScript);
        }
        if (contains(text, "Invalid type in JSON write")) {
            report(error);
            return std::unexpected(ScriptacularError::jsonEncodingFailed);
        }
        // A browser running without a debugging port: the host's text says
        // how to start it so that it can be controlled. Not our fault.
        if (contains(text, "--remote-debugging-port")) return std::unexpected(error);
        if (contains(text, "Apple Events") && contains(text, "JavaScript")) {
            return std::unexpected(ScriptacularError::javascriptFromAppleEventsDisabled);
        }
        report(error);
        return std::unexpected(error);
    }
    if (completion.reply) return parseScriptResult(std::move(*completion.reply), targetContext);
    return std::unexpected(ScriptacularError::malformedScriptResult);
}

void Scriptacular::finishRun() {
    std::vector<std::filesystem::path> files;
    if (tempApplescriptURL) files.push_back(*tempApplescriptURL);
    if (tempJavascriptURL) files.push_back(*tempJavascriptURL);
    for (const auto& file : files) {
        std::error_code error;
        std::filesystem::remove(file, error);
        if (error) report(systemErrorValue(error));
    }
    claimedFiles_.clear();
}

void Scriptacular::removeClaimedFiles() {
    for (const auto& file : claimedFiles_) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    claimedFiles_.clear();
}

ScriptRunResult<bool> Scriptacular::runReturningBool() { return run<bool>(); }
ScriptRunResult<std::string> Scriptacular::runReturningString() { return run<std::string>(); }
ScriptRunResult<std::vector<std::string>> Scriptacular::runReturningStrings() {
    return run<std::vector<std::string>>();
}
ScriptRunResult<BrowserTabData> Scriptacular::runReturningTabData() { return run<BrowserTabData>(); }
ScriptRunResult<std::vector<BrowserTabData>> Scriptacular::runReturningTabDataList() {
    return run<std::vector<BrowserTabData>>();
}
ScriptRunResult<BrowserWindowData> Scriptacular::runReturningWindowData() { return run<BrowserWindowData>(); }
ScriptRunResult<std::vector<BrowserWindowData>> Scriptacular::runReturningWindowDataList() {
    return run<std::vector<BrowserWindowData>>();
}
ScriptRunResult<AppleScriptPlaygroundData> Scriptacular::runReturningPlaygroundData() {
    return run<AppleScriptPlaygroundData>();
}

} // namespace navorel
