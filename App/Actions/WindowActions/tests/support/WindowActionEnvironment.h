#pragma once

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
#include "UserDefaults/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace navorel::testing {

// Supported browsers installed on the machine these tests pretend to run on,
// fixed before the first test (the installed applications are scanned once
// per process).
inline const TargetContext chrome{"com.google.chrome", "Google Chrome"};
inline const TargetContext brave{"com.brave.browser", "Brave Browser"};
inline const TargetContext safari{"com.apple.safari", "Safari"};

// What a window action reaches, replaced for one test: a hidden application
// whose delayed shutdown runs on a queue of this thread, a scripted script
// host, a scripts folder and defaults of its own, and a pause that only
// records its seconds (together with the window names stored at that moment).
class WindowActionEnvironment {
public:
    WindowActionEnvironment();
    ~WindowActionEnvironment();

    ActionRegistry registry;

    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<DelayedShutdown> shutdown;
    std::shared_ptr<FakeScriptHost> host = std::make_shared<FakeScriptHost>();
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    std::vector<double> pauses;
    std::vector<std::map<std::string, std::string>> namesAtPause;

    // Runs the named action with parameters as the workflow tool sends them.
    std::expected<IntentResult, ActionFailure> run(const std::string& action, const nlohmann::json& parameters) const;

    // A successful reply that carries `payload` as its JSON text.
    void enqueueSuccess(const nlohmann::json& payload);
    void enqueueFailureCode(int code);
    // The frontmost-browser detection's answer.
    void enqueueFrontmost(const std::string& bundleIdentifier);

    std::map<std::string, std::string> storedNames() const;

private:
    std::filesystem::path scriptsFolder_;
    DependencyOverride<MainExecutorKey> mainOverride_{main};
    DependencyOverride<DelayedShutdownKey> shutdownOverride_;
    DependencyOverride<ScriptHostKey> hostOverride_{host};
    DependencyOverride<UserDefaultsKey> defaultsOverride_{defaults};
    DependencyOverride<ApplicationScriptsFolderKey> folderOverride_;
    DependencyOverride<ActionPauseKey> pauseOverride_;
};

// How the workflow tool hands values to an action.
nlohmann::json entityJSON(const TargetContext& target);
nlohmann::json entityJSON(const BrowserWindowEntity& window);

// A window as an earlier action would have answered it.
BrowserWindowEntity windowEntity(const TargetContext& target, const std::string& browserWindowID,
                                 const std::string& title = "Window", bool isPrivate = false, bool isVisible = true);

// A window record as the family libraries write it, with one tab.
nlohmann::json windowRecord(const std::string& windowID, const std::string& title, bool isPrivate = false,
                            bool isVisible = true, std::int64_t windowIndex = 1);

// What an action answered, decoded as the workflow tool would keep it.
BrowserWindowEntity answeredWindow(const IntentResult& result);
std::vector<BrowserWindowEntity> answeredWindows(const IntentResult& result);

// "type.code" of an action's failure, "no failure" for a success.
std::string failureOf(const std::expected<IntentResult, ActionFailure>& outcome);

} // namespace navorel::testing
