#pragma once

#include "ScriptedBrowserTesting/InMemoryBrowser.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "ScriptInterpreter/SystemEvents.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace navorel::testing {

std::string fixtureText(const std::string& name);

// The snippets actions put in front of their own lines.
std::string windowCountGuard();
std::string frontVarsLine();
std::string specificWindowSnippet(const std::string& windowID);
std::string frontTabJavascriptPayload();
std::string specificTabJavascriptPayload(const std::string& tabID);

// An in-memory browser, System Events and an interpreter host over them,
// with composition as the runner does it.
class ScriptTestBed {
public:
    ScriptTestBed();
    ~ScriptTestBed();

    std::shared_ptr<InMemoryBrowser> browser = std::make_shared<InMemoryBrowser>();
    std::shared_ptr<FakeSystemEvents> systemEvents = std::make_shared<FakeSystemEvents>();
    std::shared_ptr<VirtualScriptClock> clock = std::make_shared<VirtualScriptClock>();
    std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
    ScriptRunLimits limits;

    // Composes the action's lines for the target and runs the main handler.
    ScriptCompletion runAction(const std::string& bundleID, const std::string& payload,
                               std::vector<std::pair<std::string, std::string>> sortedArguments = {},
                               const std::string& javascript = "", double javascriptTimeout = 1.0);
    ScriptCompletion runStandalone(const std::string& script);
    std::string compose(const std::string& bundleID, const std::string& payload,
                        const std::vector<std::pair<std::string, std::string>>& sortedArguments,
                        const std::string& javascript, double javascriptTimeout);

    std::filesystem::path folder;
};

// The payload of a success reply, decoded; fails the test otherwise.
nlohmann::json successPayload(const ScriptCompletion& completion);
// The failure code of a failure reply; -1000 when the reply is no failure.
int failureCode(const ScriptCompletion& completion);

} // namespace navorel::testing
