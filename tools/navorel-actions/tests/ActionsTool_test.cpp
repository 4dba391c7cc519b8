#include "NavorelActions/ActionsTool.h"

#include "Catalog/ActionCatalog.h"
#include "DiagnosticActions.h"
#include "Main/ActionService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace navorel;
using nlohmann::json;

namespace {

// The front end wired straight to the application's service in this process.
struct Tool {
    ActionRegistry registry;
    std::unique_ptr<ActionService> service;
    int requestsSent = 0;
    bool applicationReachable = true;
    std::string out;
    std::string err;

    Tool() {
        registerAllActions(registry);
        diagnostics::registerDiagnosticActions(registry);
        service = std::make_unique<ActionService>(registry, nullptr);
    }

    int operator()(std::vector<std::string> arguments) {
        std::ostringstream outStream;
        std::ostringstream errStream;
        const int status = runActionsTool(arguments, {registry, outStream, errStream, [this](const json& request)
                                                          -> std::expected<json, std::string> {
                                                          ++requestsSent;
                                                          if (!applicationReachable) return std::unexpected("no socket");
                                                          return service->answer(request);
                                                      }});
        out = outStream.str();
        err = errStream.str();
        return status;
    }
    json outJSON() const { return json::parse(out); }
    json errJSON() const { return json::parse(err); }
};

} // namespace

TEST(ActionsToolList, PrintsEveryRegisteredActionWithItsParametersAsJSON) {
    Tool tool;
    ASSERT_EQ(tool({"list"}), exitSuccess);
    const json listed = tool.outJSON();
    std::vector<std::string> names;
    for (const auto& action : listed["actions"]) names.push_back(action["name"]);
    EXPECT_EQ(names, tool.registry.names());
    const json* found = nullptr;
    for (const auto& action : listed["actions"]) {
        if (action["name"] == "NavorelTest_Echo") found = &action;
    }
    ASSERT_NE(found, nullptr);
    const json& echo = *found;
    EXPECT_EQ(echo["name"], "NavorelTest_Echo");
    EXPECT_EQ(echo["parameters"][0]["name"], "text");
    EXPECT_EQ(echo["parameters"][0]["kind"], "text");
    EXPECT_EQ(echo["parameters"][1]["default"], 1);
    EXPECT_EQ(echo["summary"]["parameters"], json({"text"}));
    EXPECT_EQ(listed["entities"]["DiagnosticPeer"]["queryable"], true);
    EXPECT_EQ(tool.requestsSent, 0);
}

TEST(ActionsToolOptions, PrintsAParametersSectionsAndDefault) {
    Tool tool;
    ASSERT_EQ(tool({"options", "NavorelTest_PickPeer", "peer"}), exitSuccess);
    const json options = tool.outJSON();
    EXPECT_EQ(options["sections"][1]["title"]["text"], "Others");
    EXPECT_EQ(options["sections"][1]["items"][0]["value"]["id"], "beta");
    EXPECT_EQ(options["default"]["id"], "alpha");
}

TEST(ActionsToolRun, PrintsTheResultAsJSON) {
    Tool tool;
    ASSERT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=ab", "--param", "repetitions=2"}), exitSuccess) << tool.err;
    EXPECT_EQ(tool.outJSON(), json({{"value", "abab"}}));

    ASSERT_EQ(tool({"run", "NavorelTest_Echo", "--params", R"({"text": "x", "repetitions": 3})", "--param", "text=y"}),
              exitSuccess);
    EXPECT_EQ(tool.outJSON()["value"], "yyy");
}

TEST(ActionsToolRun, EntitiesGoInByIdentifierOrAsObjectsAndComeBackAsObjects) {
    Tool tool;
    ASSERT_EQ(tool({"run", "NavorelTest_PickPeer", "--param", "peer=beta"}), exitSuccess) << tool.err;
    const json beta = tool.outJSON()["value"];
    EXPECT_EQ(beta["type"], "DiagnosticPeer");
    EXPECT_EQ(beta["name"], "Beta");

    ASSERT_EQ(tool({"run", "NavorelTest_PickPeer", "--param", "peer=" + beta.dump()}), exitSuccess);
    EXPECT_EQ(tool.outJSON()["value"], beta);

    ASSERT_EQ(tool({"run", "NavorelTest_PickPeer"}), exitSuccess);
    EXPECT_EQ(tool.outJSON()["value"]["id"], "alpha");
}

TEST(ActionsToolRun, FilesAreReadFromTheGivenPathWithTheirTypeIdentifier) {
    Tool tool;
    const auto dir = std::filesystem::temp_directory_path();
    const auto json_file = dir / "navorel-tool-fields.json";
    const auto text_file = dir / "navorel-tool-fields.txt";
    std::ofstream(json_file) << R"({"q": 1})";
    std::ofstream(text_file) << "plain";
    EXPECT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=>", "--param", "attachment=" + json_file.string()}),
              exitSuccess);
    EXPECT_EQ(tool.outJSON()["value"], R"(>{"q": 1})");
    EXPECT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=>", "--param", "attachment=" + text_file.string()}),
              exitUsageError);
    EXPECT_NE(tool.errJSON()["message"].get<std::string>().find("public.plain-text"), std::string::npos);
    std::filesystem::remove(json_file);
    std::filesystem::remove(text_file);
}

TEST(ActionsToolRun, EachFailureHasItsExitCodeAndJSON) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        int expectedExit;
        json expectedError;  // members that the error object must carry
        bool reachesApplication;
    };
    const std::vector<Case> cases{
        {"required value missing", {"run", "NavorelTest_Echo"}, exitNeedsValue,
         {{"error", "needsValue"}, {"parameter", "text"}, {"dialog", "What should be echoed?"}}, false},
        {"action asks for a value", {"run", "NavorelTest_Echo", "--param", "text=  "}, exitNeedsValue,
         {{"error", "needsValue"}, {"parameter", "text"}, {"dialog", "What should be echoed?"}}, true},
        {"action error", {"run", "NavorelTest_Echo", "--param", "text=x", "--param", "fails=true"}, exitActionError,
         {{"error", "actionError"}, {"type", "DiagnosticError"}, {"code", "requested"}, {"message", "The echo failed as asked"}},
         true},
        {"no arguments", {}, exitUsageError, {{"error", "usage"}}, false},
        {"unknown command", {"walk"}, exitUsageError, {{"error", "usage"}}, false},
        {"unknown action", {"run", "NavorelTest_Nothing"}, exitUsageError, {{"error", "usage"}}, false},
        {"unknown parameter", {"run", "NavorelTest_Echo", "--param", "colour=red"}, exitUsageError, {{"error", "usage"}}, false},
        {"malformed boolean", {"run", "NavorelTest_Echo", "--param", "text=x", "--param", "fails=yes"}, exitUsageError,
         {{"error", "usage"}}, false},
        {"integer of the wrong kind", {"run", "NavorelTest_Echo", "--param", "text=x", "--param", "repetitions=two"},
         exitUsageError, {{"error", "usage"}}, false},
        {"unknown entity", {"run", "NavorelTest_PickPeer", "--param", "peer=gamma"}, exitUsageError, {{"error", "usage"}}, false},
        {"--param without a value", {"run", "NavorelTest_Echo", "--param"}, exitUsageError, {{"error", "usage"}}, false},
        {"--params not an object", {"run", "NavorelTest_Echo", "--params", "[]"}, exitUsageError, {{"error", "usage"}}, false},
        {"options of a plain text", {"options", "NavorelTest_Echo", "text"}, exitUsageError, {{"error", "usage"}}, false},
        {"list with arguments", {"list", "extra"}, exitUsageError, {{"error", "usage"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tool tool;
        EXPECT_EQ(tool(c.arguments), c.expectedExit);
        EXPECT_EQ(tool.out, "");
        const json error = tool.errJSON();
        for (const auto& [key, value] : c.expectedError.items()) EXPECT_EQ(error[key], value) << key;
        EXPECT_EQ(tool.requestsSent > 0, c.reachesApplication);
    }
}

TEST(ActionsToolRun, AnUnreachableApplicationHasItsOwnExitCode) {
    Tool tool;
    tool.applicationReachable = false;
    EXPECT_EQ(tool({"run", "NavorelTest_ProcessInfo"}), exitUnavailable);
    EXPECT_EQ(tool.errJSON()["error"], "unavailable");
    EXPECT_EQ(tool.errJSON()["message"], "no socket");
}
