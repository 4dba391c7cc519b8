/*
 * Runs a script file through the interpreter and reports its outcome. prepareTask only checks that
 * the file exists and opens; run reads it whole and passes its text to runSource. runSource parses
 * the text, runs the named handler with the arguments as text values, and returns either the reply
 * as JSON or an error description. The configuration supplies the applications, clock and limits
 * that every run uses.
 */
#include "ScriptInterpreter/InterpreterScriptHost.h"

#include "ScriptInterpreter/ScriptParser.h"

#include <fstream>
#include <sstream>

namespace navorel {

InterpreterScriptHost::InterpreterScriptHost(Configuration configuration) : configuration_(std::move(configuration)) {}

std::optional<std::string> InterpreterScriptHost::prepareTask(const std::filesystem::path& scriptFile) {
    std::error_code error;
    // Failures come back as a message instead of throwing; nullopt means the file is ready to run.
    if (!std::filesystem::is_regular_file(scriptFile, error))
        return "The file “" + scriptFile.string() + "” couldn’t be opened because there is no such file.";
    std::ifstream in(scriptFile);
    if (!in) return "The file “" + scriptFile.string() + "” couldn’t be opened.";
    return std::nullopt;
}

ScriptCompletion InterpreterScriptHost::run(const std::filesystem::path& scriptFile, const std::string& handlerName,
                                            const std::vector<std::string>& arguments) {
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in) {
        // The error is returned as its description in the completion, as runSource reports errors,
        // rather than thrown.
        return {std::nullopt, ScriptError(-43, "The file “" + scriptFile.string() + "” couldn’t be opened.").description()};
    }
    std::stringstream text;
    // Reads the whole file in binary mode, so the parser gets its bytes unchanged.
    text << in.rdbuf();
    return runSource(text.str(), handlerName, arguments);
}

std::shared_ptr<void> InterpreterScriptHost::lookAhead(const std::string& applicationID) {
    return configuration_.applications->lookAhead(applicationID);
}

ScriptCompletion InterpreterScriptHost::runSource(const std::string& source, const std::string& handlerName,
                                                  const std::vector<std::string>& arguments) {
    try {
        // Each run parses afresh with a new evaluator, so no variables, open files or opened
        // applications carry over between runs.
        ScriptProgram program = parseScript(source, &ScriptApplications::knownTerminology);
        ScriptEvaluator evaluator(program, *configuration_.applications, configuration_.clock, configuration_.limits);
        // Each argument string becomes a text value, matched in order to the handler's parameters.
        std::vector<ScriptValue> values(arguments.begin(), arguments.end());
        ScriptValue reply = evaluator.run(handlerName, std::move(values));
        // A successful run has reply JSON and no error; each catch below gives the reverse.
        return {toReplyJSON(std::move(reply)), std::nullopt};
    } catch (const ScriptError& error) {
        return {std::nullopt, error.description()};
    } catch (const std::exception& error) {
        // A fault of the interpreter itself still ends as the run's error.
        return {std::nullopt, ScriptError(ScriptErrorNumber::foreign, error.what()).description()};
    }
}

void installLiveScriptInterpreter(InterpreterScriptHost::Configuration configuration) {
    // The configuration is moved into one shared copy; the factory copies it into each new host it
    // makes.
    auto shared = std::make_shared<InterpreterScriptHost::Configuration>(std::move(configuration));
    ScriptHostKey::setLiveFactory([shared] { return std::make_shared<InterpreterScriptHost>(*shared); });
}

} // namespace navorel
