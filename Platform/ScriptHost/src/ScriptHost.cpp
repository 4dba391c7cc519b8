/*
 * Provides the FakeScriptHost used by tests and the registry for the live host's factory. The fake
 * records each run's arguments, script text, folder listing and still-held look-aheads. It then
 * answers from a responder if one is set, otherwise from its queue, with all its state behind one
 * mutex. ScriptHostKey::liveValue calls the registered factory under its own lock; with no factory
 * it returns an UnavailableScriptHost that fails every task and run.
 */
#include "ScriptHost/ScriptHost.h"

#include <fstream>
#include <sstream>

namespace navorel {

namespace {
std::mutex factoryMutex;
// A function-local static, so the factory exists on first use whatever the order of static
// initialization.
ScriptHostKey::Factory& liveFactory() {
    static ScriptHostKey::Factory factory;
    return factory;
}

class UnavailableScriptHost final : public ScriptHost {
public:
    std::optional<std::string> prepareTask(const std::filesystem::path&) override {
        return "No script host is available.";
    }
    ScriptCompletion run(const std::filesystem::path&, const std::string&, const std::vector<std::string>&) override {
        return {std::nullopt, "No script host is available."};
    }
};
} // namespace

void FakeScriptHost::enqueue(ScriptCompletion completion) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(completion));
}

void FakeScriptHost::setResponder(std::function<ScriptCompletion(const Call&)> responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void FakeScriptHost::failPreparingWith(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    prepareError_ = std::move(error);
}

std::vector<FakeScriptHost::Call> FakeScriptHost::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> FakeScriptHost::lookedAhead() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> applications;
    for (const auto& [application, held] : lookAheads_) applications.push_back(application);
    return applications;
}

std::shared_ptr<void> FakeScriptHost::lookAhead(const std::string& applicationID) {
    // Only a weak_ptr is stored, so a look-ahead counts as held for exactly as long as the caller
    // keeps the returned pointer; run checks this with expired().
    auto held = std::make_shared<char>();
    std::lock_guard lock(mutex_);
    lookAheads_.emplace_back(applicationID, held);
    return held;
}

std::optional<std::string> FakeScriptHost::prepareTask(const std::filesystem::path&) {
    std::lock_guard lock(mutex_);
    return prepareError_;
}

ScriptCompletion FakeScriptHost::run(const std::filesystem::path& scriptFile, const std::string& handlerName,
                                     const std::vector<std::string>& arguments) {
    // The file is read and its folder listed before the lock is taken; the error_code turns a
    // missing folder into an empty list instead of an exception.
    Call call{scriptFile, {}, handlerName, arguments, {}};
    std::ifstream in(scriptFile);
    std::stringstream text;
    text << in.rdbuf();
    call.scriptText = text.str();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scriptFile.parent_path(), ec)) {
        call.folderFiles.push_back(entry.path());
    }
    std::function<ScriptCompletion(const Call&)> responder;
    ScriptCompletion completion;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [application, held] : lookAheads_)
            if (!held.expired()) call.heldLookAheads.push_back(application);
        calls_.push_back(call);
        // The responder is copied out and called after the lock is released, so it may call back
        // into the fake, for example calls(), without deadlocking.
        responder = responder_;
        if (!responder) {
            // With neither responder nor queued completion, the run still counts as a call and
            // answers an error ending in (-2700).
            if (queued_.empty()) return {std::nullopt, "FakeScriptHost has no queued completion. (-2700)"};
            completion = std::move(queued_.front());
            queued_.pop_front();
        }
    }
    return responder ? responder(call) : completion;
}

void ScriptHostKey::setLiveFactory(Factory factory) {
    std::lock_guard lock(factoryMutex);
    liveFactory() = std::move(factory);
}

ScriptHostKey::Value ScriptHostKey::liveValue() {
    std::lock_guard lock(factoryMutex);
    // The factory is invoked on every call, under factoryMutex, so each caller receives whatever
    // the factory returns at that moment.
    if (liveFactory()) return liveFactory()();
    return std::make_shared<UnavailableScriptHost>();
}

} // namespace navorel
