#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// How a user-script task ends: a reply value, an error, or (in a broken host)
// neither. The reply is the handler's AppleScript value reduced to what an
// Apple-event descriptor carries: Booleans, integers, reals, texts, lists
// (JSON arrays), records (JSON objects) and missing value (null).
struct ScriptCompletion {
    std::optional<nlohmann::json> reply;
    // The host's description of the failure; it ends with the AppleScript
    // error number in parentheses, as in "Can’t get window 1. (-1728)".
    std::optional<std::string> error;
};

// The user-script task: runs a named handler of a script file with
// positional text arguments.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Creates the task for a script file; an error text when it cannot.
    virtual std::optional<std::string> prepareTask(const std::filesystem::path& scriptFile) = 0;

    // Runs the handler and blocks until the script finishes.
    virtual ScriptCompletion run(const std::filesystem::path& scriptFile, const std::string& handlerName,
                                 const std::vector<std::string>& arguments) = 0;

    // A run for this application is being composed: the host may start on
    // what such a run asks first, while the script is written and read.
    // What it starts serves only while the answer is held; none when there
    // is nothing to start.
    virtual std::shared_ptr<void> lookAhead(const std::string& /*applicationID*/) { return nullptr; }
};

// A scripted host for tests: answers queued completions in order and records
// what each run was asked, including the script file's text at run time.
class FakeScriptHost final : public ScriptHost {
public:
    struct Call {
        std::filesystem::path scriptFile;
        std::string scriptText;
        std::string handlerName;
        std::vector<std::string> arguments;
        // Files of the script's folder that existed while the script ran.
        std::vector<std::filesystem::path> folderFiles;
        // Applications whose look-ahead was still held while the script ran.
        std::vector<std::string> heldLookAheads;
    };

    void enqueue(ScriptCompletion completion);
    void enqueueReply(nlohmann::json reply) { enqueue({std::move(reply), std::nullopt}); }
    void enqueueError(std::string error) { enqueue({std::nullopt, std::move(error)}); }
    // Runs instead of a queued completion when set.
    void setResponder(std::function<ScriptCompletion(const Call&)> responder);
    void failPreparingWith(std::optional<std::string> error);

    std::vector<Call> calls() const;
    // The applications looked ahead for, in order.
    std::vector<std::string> lookedAhead() const;

    std::optional<std::string> prepareTask(const std::filesystem::path& scriptFile) override;
    ScriptCompletion run(const std::filesystem::path& scriptFile, const std::string& handlerName,
                         const std::vector<std::string>& arguments) override;
    std::shared_ptr<void> lookAhead(const std::string& applicationID) override;

private:
    mutable std::mutex mutex_;
    std::deque<ScriptCompletion> queued_;
    std::function<ScriptCompletion(const Call&)> responder_;
    std::optional<std::string> prepareError_;
    std::vector<Call> calls_;
    std::vector<std::pair<std::string, std::weak_ptr<void>>> lookAheads_;
};

// The process's script host. The live host (the AppleScript interpreter)
// registers its factory at start-up; without one every run fails.
struct ScriptHostKey {
    using Value = std::shared_ptr<ScriptHost>;
    using Factory = std::function<Value()>;
    static void setLiveFactory(Factory factory);
    static Value liveValue();
    static Value testValue() { return std::make_shared<FakeScriptHost>(); }
};

} // namespace navorel
