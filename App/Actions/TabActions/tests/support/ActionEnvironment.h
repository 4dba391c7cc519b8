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

#include <filesystem>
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

// What an action reaches, replaced for one test: a hidden application whose
// delayed shutdown runs on a queue of this thread, a scripted script host, a
// scripts folder of its own and a pause that only records its seconds.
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
BrowserWindowEntity windowEntity(const TargetContext& target, const std::string& browserWindowID);

// The tab an action answered, decoded as the workflow tool would keep it.
BrowserTabEntity answeredTab(const IntentResult& result);
std::vector<BrowserTabEntity> answeredTabs(const IntentResult& result);

// A record as the family libraries write it.
nlohmann::json tabRecord(const std::string& tabID, const std::string& title, const std::string& url,
                         bool isPrivate = false);

} // namespace navorel::testing
