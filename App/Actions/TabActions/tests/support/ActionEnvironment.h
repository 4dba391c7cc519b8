#pragma once

#include "BrowserHandling/BrowserTabEntity.h"
#include "BrowserHandling/BrowserWindowEntity.h"
#include "BrowserHandling/TargetContext.h"
#include "Concurrency/MainExecutor.h"
#include "Concurrency/QueueExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Intents/ActionRegistry.h"
#include "Lifecycle/DelayedShutdown.h"
#include "RunningAppleScript/ApplicationScriptsFolder.h"
#include "ScriptHost/ScriptHost.h"
#include "TabActions/BrowserActionFrame.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel::testing {

// Supported browsers installed on the machine these tests pretend to run on,
// fixed before the first test (the installed applications are scanned once
// per process).
inline const TargetContext chrome{"com.google.chrome", "Google Chrome"};
inline const TargetContext brave{"com.brave.browser", "Brave Browser"};
inline const TargetContext safari{"com.apple.safari", "Safari"};

// What an action reaches, replaced for one test: a hidden application whose
// delayed shutdown runs on a queue of this thread, a scripted script host, a
// scripts folder of its own and a pause that only records its seconds. The
// product's actions are registered as the front end registers them.
class ActionEnvironment {
public:
    ActionEnvironment();
    ~ActionEnvironment();

    // The product's actions, as the front end offers them.
    ActionRegistry registry;

    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<DelayedShutdown> shutdown;
    std::shared_ptr<FakeScriptHost> host = std::make_shared<FakeScriptHost>();
    std::vector<double> pauses;

    // Runs the named action with parameters as the workflow tool sends them.
    std::expected<IntentResult, ActionFailure> run(const std::string& action, const nlohmann::json& parameters) const;

    // A successful reply that carries `payload` as its JSON text.
    void enqueueSuccess(const nlohmann::json& payload);
    void enqueueFailureCode(int code);
    // The frontmost-browser detection's answer.
    void enqueueFrontmost(const std::string& bundleIdentifier);

protected:
    // What an environment that keeps more of the world also notes at each
    // pause, after its seconds.
    std::function<void()> alsoAtPause_;

private:
    std::filesystem::path scriptsFolder_;
    DependencyOverride<MainExecutorKey> mainOverride_{main};
    DependencyOverride<DelayedShutdownKey> shutdownOverride_;
    DependencyOverride<ScriptHostKey> hostOverride_{host};
    DependencyOverride<ApplicationScriptsFolderKey> folderOverride_;
    DependencyOverride<ActionPauseKey> pauseOverride_;
};

// How the workflow tool hands values to an action.
nlohmann::json entityJSON(const TargetContext& target);
nlohmann::json entityJSON(const BrowserTabEntity& tab);
nlohmann::json entityJSON(const BrowserWindowEntity& window);

// A tab and a window as an earlier action would have answered them.
BrowserTabEntity tabEntity(const TargetContext& target, const std::string& browserTabID, const std::string& title = "Tab",
                           const std::string& url = "https://example.com/");
BrowserWindowEntity windowEntity(const TargetContext& target, const std::string& browserWindowID,
                                 const std::string& title = "Window", bool isPrivate = false, bool isVisible = true);
// A Safari tab: its own identifier holds a colon of its own.
inline const BrowserTabEntity safariTab = tabEntity(safari, "12:3");

// What an action answered, decoded as the workflow tool would keep it.
BrowserTabEntity answeredTab(const IntentResult& result);
std::vector<BrowserTabEntity> answeredTabs(const IntentResult& result);
BrowserWindowEntity answeredWindow(const IntentResult& result);
std::vector<BrowserWindowEntity> answeredWindows(const IntentResult& result);

// Records as the family libraries write them; a window has one tab.
nlohmann::json tabRecord(const std::string& tabID, const std::string& title, const std::string& url,
                         bool isPrivate = false);
nlohmann::json windowRecord(const std::string& windowID, const std::string& title, bool isPrivate = false,
                            bool isVisible = true, std::int64_t windowIndex = 1);

// The failure an action ended with, if it is of that kind; it lives as long
// as the outcome, which therefore cannot be a temporary.
const NeedsValueError* needsValue(const std::expected<IntentResult, ActionFailure>& outcome);
const NeedsValueError* needsValue(const std::expected<IntentResult, ActionFailure>&& outcome) = delete;
const ActionError* actionErrorOf(const std::expected<IntentResult, ActionFailure>& outcome);
const ActionError* actionErrorOf(const std::expected<IntentResult, ActionFailure>&& outcome) = delete;
// "type.code" of an action's failure, "needsValue.<parameter>" for a value
// asked for, "no failure" for a success.
std::string failureOf(const std::expected<IntentResult, ActionFailure>& outcome);

// Runs `action` in an environment of its own and expects it to ask for
// `parameter` (with `dialog` as its question, or none) before any script runs
// or the application's delayed shutdown is re-armed.
void expectAsksBeforeRunning(const std::string& action, const nlohmann::json& parameters, const std::string& parameter,
                             const std::optional<std::string>& dialog);

// Runs `action` in an environment of its own whose script host `reply` has
// scripted, and expects it to fail with this error and without a pause.
void expectFailsWithoutPausing(const std::function<void(ActionEnvironment&)>& reply, const std::string& action,
                               const nlohmann::json& parameters, const std::string& type, const std::string& code,
                               const std::string& message);

// The JavaScript file a run wrote next to its script.
std::string javascriptFileOf(const FakeScriptHost::Call& call);

} // namespace navorel::testing
