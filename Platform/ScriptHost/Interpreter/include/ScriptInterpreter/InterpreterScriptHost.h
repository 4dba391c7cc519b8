#pragma once

#include "ScriptHost/ScriptHost.h"
#include "ScriptInterpreter/ScriptApplications.h"
#include "ScriptInterpreter/ScriptClock.h"
#include "ScriptInterpreter/ScriptEvaluator.h"

#include <memory>

namespace navorel {

// The live script host: runs a script file's handler in the AppleScript
// interpreter. Every run parses the file afresh, evaluates its properties,
// calls the handler with the arguments as texts and answers its value as the
// reply, or the error's description ending in its number ("… (-1728)").
//
// Time limit: a run ends after `limits.timeLimitSeconds` (120 s by default,
// the default time-out of an Apple event) of wall time, delays included, with
// "AppleEvent timed out. (-1712)"; the script cannot catch it. A script that
// loops forever therefore costs the calling worker at most that long.
class InterpreterScriptHost final : public ScriptHost {
public:
    struct Configuration {
        std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
        std::shared_ptr<ScriptClock> clock = std::make_shared<LiveScriptClock>();
        ScriptRunLimits limits;
    };

    explicit InterpreterScriptHost(Configuration configuration);

    std::optional<std::string> prepareTask(const std::filesystem::path& scriptFile) override;
    ScriptCompletion run(const std::filesystem::path& scriptFile, const std::string& handlerName,
                         const std::vector<std::string>& arguments) override;
    std::shared_ptr<void> lookAhead(const std::string& applicationID) override;

    // Runs source text directly (the same steps as a file's run).
    ScriptCompletion runSource(const std::string& source, const std::string& handlerName,
                               const std::vector<std::string>& arguments);

private:
    Configuration configuration_;
};

// Makes the interpreter the process's script host: `ScriptHostKey`'s live
// value becomes an interpreter over these applications. The application
// calls it at start-up, after building the bindings it has.
void installLiveScriptInterpreter(InterpreterScriptHost::Configuration configuration);

} // namespace navorel
