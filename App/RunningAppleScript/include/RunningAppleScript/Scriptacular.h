#pragma once

#include "BrowserHandling/BrowserTabData.h"
#include "BrowserHandling/BrowserWindowData.h"
#include "BrowserHandling/TargetContext.h"
#include "ClampedPropertyWrapper/Clamped.h"
#include "RunningAppleScript/AppleScriptPlaygroundData.h"
#include "RunningAppleScript/ScriptRunError.h"
#include "ScriptHost/ScriptHost.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace navorel {

// The runner of one browser script: an action fills it with its AppleScript
// lines, its arguments, its optional JavaScript and its target, runs it once
// and drops it. This type composes the texts a run writes out.
class Scriptacular {
public:
    using Arguments = std::unordered_map<std::string, std::string>;
    using ArgumentPair = std::pair<std::string, std::string>;
    using ArgumentPairs = std::vector<ArgumentPair>;

    // The constant texts a composition draws on.
    struct Texts {
        std::string_view mainScriptTemplate;
        std::string_view safariScriptLibrary;
        std::string_view chromiumScriptLibrary;
        std::string_view pageHelperLibrary;

        // The texts the application ships.
        static const Texts& shipped();
    };

    // The JavaScript to run in a tab, with the page globals that carry the
    // run's liveness mark and result.
    struct Javascript {
        // Draws a fresh identifier for each name.
        explicit Javascript(std::string payload);

        const std::string payload;
        const std::string canaryVarName;
        const std::string resultVarName;
        const std::string returnValueOnEmptyReturnButSuccessfulRun;

        // The text of the temporary JavaScript file: the page library and the
        // payload inside one asynchronous function whose value lands, as a
        // flat list of texts, in the result global.
        std::string wrappedSource(const Texts& texts = Texts::shipped()) const;
    };

    // The action's AppleScript lines with the JavaScript wait and the name of
    // the script's main handler.
    struct Applescript {
        // Draws a fresh main handler name.
        explicit Applescript(std::string payload);

        const std::string payload;
        // The runner that owns this record; composition reads the target,
        // the JavaScript file and the page global names through it.
        std::weak_ptr<Scriptacular> scriptacular;
        std::string mainHandlerName;

        // Seconds the script waits for the JavaScript's result.
        Clamped<double> jsExecutionTimeout{1.0, ClosedRange<double>{1.0, 25.0}};

        // Where the action's lines stand in a composed script: the composed
        // line the first of them takes, and for each kept line the line of
        // the action's lines (from 1, after their placeholders are filled)
        // it came from.
        struct ActionLineOrigins {
            std::size_t firstLine = 0;
            std::vector<std::size_t> lines;
        };

        // The final AppleScript of a runner that uses the template.
        std::string compose(const ArgumentPairs& argsSorted, const Javascript& javascript,
                            const Texts& texts = Texts::shipped(), ActionLineOrigins* actionLineOrigins = nullptr) const;

        // The line of the action's lines that line `composedLine` (from 1) of
        // the composed script came from; none for the template's and the
        // library's lines. The host names lines of the script it ran, the
        // person who wrote the action's lines knows their own.
        std::optional<std::size_t> actionLineOf(std::size_t composedLine, const ArgumentPairs& argsSorted,
                                                const Javascript& javascript,
                                                const Texts& texts = Texts::shipped()) const;

        // Names the main handler and makes the script's success and failure
        // returns call its own handlers from inside tell blocks.
        std::string rewriteHandlerNameAndReturns(std::string text) const;

        // The block that starts the JavaScript file in `nativeTab` and polls
        // for its result.
        std::string javascriptExecutionCode() const;
    };

    // The one way to make a runner.
    static std::shared_ptr<Scriptacular> create(std::string applescriptPayload, Arguments args,
                                                std::string javascriptPayload, TargetContext targetContext,
                                                bool isStandaloneApplescript);

    Scriptacular(const Scriptacular&) = delete;
    Scriptacular& operator=(const Scriptacular&) = delete;

    // Running. Each operation runs the script once, blocking the calling
    // thread until the script host has finished, and answers the payload
    // decoded into its type or the failure; none throws. A runner serves one
    // run and is not shared between threads; runs of different runners may
    // proceed at the same time.
    ScriptRunResult<bool> runReturningBool();
    ScriptRunResult<std::string> runReturningString();
    ScriptRunResult<std::vector<std::string>> runReturningStrings();
    ScriptRunResult<BrowserTabData> runReturningTabData();
    ScriptRunResult<std::vector<BrowserTabData>> runReturningTabDataList();
    ScriptRunResult<BrowserWindowData> runReturningWindowData();
    ScriptRunResult<std::vector<BrowserWindowData>> runReturningWindowDataList();
    ScriptRunResult<AppleScriptPlaygroundData> runReturningPlaygroundData();

    // Writes one of the run's temporary files into the "Temp" folder of the
    // application's scripts folder. The first write claims a name for the
    // run: the creation time's text when no file of that name exists yet,
    // else that text with a suffix; the run's JavaScript and AppleScript
    // files share it.
    std::expected<std::filesystem::path, ScriptRunError> writeTempFile(std::string_view text, bool isJavascript);

    // Removes the run's temporary files; a removal that fails is reported and
    // otherwise ignored.
    void finishRun();

    // What the host's completion means: the reply's payload text, or the
    // failure that the host's error or the reply stands for. The payload is
    // taken out of the reply, not copied.
    static ScriptRunResult<std::string> handleScriptTaskCompletion(ScriptCompletion completion,
                                                                   const TargetContext& targetContext);

    // Reads a reply (success flag, browser version, payload or failure code)
    // and, for a success that names a version, records it for the target.
    static ScriptRunResult<std::string> parseScriptResult(nlohmann::json reply,
                                                          const TargetContext& targetContext);

    const Javascript javascript;
    const Arguments args;
    // `args` in ascending key order: the keys name the main handler's
    // parameters, the values are its positional arguments.
    const ArgumentPairs argsSorted;
    Applescript applescript;
    TargetContext targetContext;
    std::optional<std::filesystem::path> tempApplescriptURL;
    std::optional<std::filesystem::path> tempJavascriptURL;
    const bool isStandaloneApplescript;
    // Seconds since 1 January 2001, 00:00:00 UTC, at creation.
    const double runtimeFilesBasename;
    const bool useSystemEvents = false;

private:
    template <class T>
    ScriptRunResult<T> run();
    template <class T>
    ScriptRunResult<T> executeTempTask(const std::filesystem::path& scriptURL);
    ScriptRunResult<std::string> executeTempTaskForPayload(const std::filesystem::path& scriptURL);
    void removeClaimedFiles();

    // The base name claimed by the run's first file write, and the files the
    // claim created.
    std::optional<std::string> claimedBasename_;
    std::vector<std::filesystem::path> claimedFiles_;

    Scriptacular(std::string applescriptPayload, Arguments args, std::string javascriptPayload,
                 TargetContext targetContext, bool isStandaloneApplescript);
};

// Ascending key order for argument pairs; false for equal keys.
bool argumentPairPrecedes(const Scriptacular::ArgumentPair& first, const Scriptacular::ArgumentPair& second);

} // namespace navorel
