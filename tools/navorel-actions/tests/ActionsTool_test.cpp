/*
 * Tests the command-line front end by running runActionsTool in this process, with its transport
 * replaced by a lambda that hands each request straight to an ActionService built over every
 * registered action plus the diagnostic ones. The Tool struct collects standard output and error
 * into strings after each call and counts requests. It can also play an application that is
 * unreachable or that answers busy a set number of times. Cases cover listing, options, every form
 * of parameter, files and entities, exit codes with their JSON error objects, help text, title
 * matching, protocol mismatch and busy retries. Tests that need installed programs put a
 * FakeWorkspace in place of the workspace dependency.
 */
#include "NavorelActions/ActionsTool.h"

#include "ActionTransport/ActionProtocol.h"
#include "Catalog/ActionCatalog.h"
#include "Dependencies/DependencyValues.h"
#include "DiagnosticActions.h"
#include "Main/ActionService.h"
#include "Workspace/FakeWorkspace.h"
#include "support/Base64Samples.h"
#include "support/MenuActionTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace navorel;
using nlohmann::json;

namespace {

// The front end wired straight to the application's service in this process.
struct Tool {
    // Filled in the constructor before the service is made from it; the list test also compares
    // printed output with its describe().
    ActionRegistry registry;
    // Made only once the registry is filled, hence a pointer set in the constructor body.
    std::unique_ptr<ActionService> service;
    // Counts every call of the transport lambda, busy and unreachable ones included. Tests use it
    // to show that a command never reached the application, or how many times a busy one was
    // asked.
    int requestsSent = 0;
    // When false, every request fails with the text "no socket", which the front end reports as
    // unavailable.
    bool applicationReachable = true;
    // Answers "busy" to this many requests before serving them.
    int busyAnswers = 0;
    // Passed to runActionsTool as its last argument; the busy test lowers it to 0.5.
    double busyRetrySeconds = 5;
    // What the front end receives when --params is "-", handed back whole by the standard-input
    // lambda.
    std::string standardInput;
    // Relative file paths in parameters, and @ operands, are resolved against it; tests set it to
    // the temporary folder.
    std::filesystem::path workingDirectory = "/";
    // Replaced on every run with what that run wrote.
    std::string out;
    std::string err;

    Tool() {
        registerAllActions(registry);
        diagnostics::registerDiagnosticActions(registry);
        service = std::make_unique<ActionService>(registry, nullptr);
    }

    // Standard output goes to the internal stream, so out holds it afterwards.
    int operator()(std::vector<std::string> arguments) { return run(std::move(arguments), nullptr); }

    // `output` stands in for standard output when given.
    int run(std::vector<std::string> arguments, std::ostream* output) {
        std::ostringstream outStream;
        std::ostringstream errStream;
        // In order, the runner takes output, error, transport, a null fourth member, a
        // standard-input reader, the working directory and the busy retry time. The whole run is
        // synchronous, so the counters and strings are settled when it returns.
        const int status = runActionsTool(arguments, {output ? *output : outStream, errStream,
                                                      [this](const json& request) -> std::expected<std::string, std::string> {
                                                          ++requestsSent;
                                                          if (!applicationReachable) return std::unexpected("no socket");
                                                          // The post-decrement runs only when busyAnswers is
                                                          // positive, so exactly that many requests get busy.
                                                          // With 3, requests one to three are refused and the
                                                          // fourth is served.
                                                          if (busyAnswers > 0 && busyAnswers--)
                                                              return ActionProtocol::busy("too many connections are waiting").dump();
                                                          // Served in this process, then serialised, so the
                                                          // front end parses text just as it would from a
                                                          // socket.
                                                          return service->answer(request).dump();
                                                      },
                                                      nullptr,
                                                      [this] { return std::expected<std::string, std::string>(standardInput); },
                                                      workingDirectory, busyRetrySeconds});
        out = outStream.str();
        err = errStream.str();
        return status;
    }
    // json::parse throws on output that is not JSON, so tests call these only where a JSON answer
    // is expected.
    json outJSON() const { return json::parse(out); }
    json errJSON() const { return json::parse(err); }
};

// A file in the temporary folder, removed with the object.
struct TemporaryFile {
    std::filesystem::path path;
    TemporaryFile(const std::string& name, const std::string& text)
        : path(std::filesystem::temp_directory_path() / ("navorel-tool-" + std::to_string(::getpid()) + "-" + name)) {
        // Binary mode writes the text byte for byte.
        std::ofstream(path, std::ios::binary) << text;
    }
    // remove returns false without throwing when the file is already gone.
    ~TemporaryFile() { std::filesystem::remove(path); }
};

} // namespace

TEST(ActionsToolList, PrintsEveryActionOfTheApplicationWithItsParametersAsJSON) {
    Tool tool;
    ASSERT_EQ(tool({"list"}), exitSuccess);
    const json listed = tool.outJSON();
    // The printed list is exactly the registry's own description.
    EXPECT_EQ(listed, tool.registry.describe());
    const json* found = nullptr;
    // The loop keeps the last match. The pointer stays valid because listed outlives its use.
    for (const auto& action : listed["actions"]) {
        if (action["name"] == "NavorelTest_Echo") found = &action;
    }
    ASSERT_NE(found, nullptr);
    // The echo's first parameter is text, and its second defaults to 1.
    EXPECT_EQ((*found)["parameters"][0]["kind"], "text");
    EXPECT_EQ((*found)["parameters"][1]["default"], 1);
    EXPECT_EQ(listed["entities"]["DiagnosticPeer"]["queryable"], true);
}

TEST(ActionsToolOptions, PrintsAParametersSectionsAndDefault) {
    Tool tool;
    // The short name PickPeer is enough to find the action.
    ASSERT_EQ(tool({"options", "PickPeer", "peer"}), exitSuccess) << tool.err;
    const json options = tool.outJSON();
    // Index 1 is the second section, whose title is an object with a text member. The default,
    // alpha, is not the first item of Others.
    EXPECT_EQ(options["sections"][1]["title"]["text"], "Others");
    EXPECT_EQ(options["sections"][1]["items"][0]["value"]["id"], "beta");
    EXPECT_EQ(options["default"]["id"], "alpha");
}

TEST(ActionsToolRun, TakesItsParametersInEveryFormOfTheCommandLine) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        const char* value;
    };
    // A later form overrides an earlier one: --params and then --param text=y gives y three times,
    // while --param and then --params takes x from the object. Only the first = splits name from
    // value, so text=a=b yields a=b. After --, arguments starting with dashes are taken as the
    // action or as values.
    const std::vector<Case> cases{
        {"--param name=value", {"run", "NavorelTest_Echo", "--param", "text=ab", "--param", "repetitions=2"}, "abab"},
        {"--param=name=value", {"run", "NavorelTest_Echo", "--param=text=a=b"}, "a=b"},
        {"name without its prefix", {"run", "Echo", "--param", "text=x"}, "x"},
        {"--params and a later --param", {"run", "Echo", "--params", R"({"text": "x", "repetitions": 3})", "--param", "text=y"}, "yyy"},
        {"--param and a later --params", {"run", "Echo", "--param", "text=y", "--params", R"({"text": "x"})"}, "x"},
        {"-- before values that look like options", {"run", "Echo", "--", "text=--help"}, "--help"},
        {"action after --", {"run", "--", "Echo", "text=-x"}, "-x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh Tool for each case, so no output or counter carries over.
        Tool tool;
        ASSERT_EQ(tool(c.arguments), exitSuccess) << tool.err;
        EXPECT_EQ(tool.outJSON(), json({{"value", c.value}}));
    }
}

TEST(ActionsToolRun, ParametersComeFromAFileOrStandardInputWhateverTheirSize) {
    Tool tool;
    // 1 << 20 bytes, checking that a large standard input arrives whole.
    const std::string megabyte(1 << 20, 'm');
    tool.standardInput = json({{"text", megabyte}}).dump();
    // The failure message is cut to 200 characters in case the megabyte comes back in it.
    ASSERT_EQ(tool({"run", "Echo", "--params", "-"}), exitSuccess) << tool.err.substr(0, 200);
    EXPECT_EQ(tool.outJSON()["value"], megabyte);

    const TemporaryFile file("params.json", R"({"text": "from a file", "repetitions": 1})");
    tool.workingDirectory = file.path.parent_path();
    // A leading @ names a file: an absolute path and a name relative to the working directory both
    // work.
    for (const auto& operand : {"@" + file.path.string(), "@" + file.path.filename().string()}) {
        SCOPED_TRACE(operand);
        ASSERT_EQ(tool({"run", "Echo", "--params", operand}), exitSuccess) << tool.err;
        EXPECT_EQ(tool.outJSON()["value"], "from a file");
    }
}

TEST(ActionsToolRun, EntitiesGoInByIdentifierOrAsObjectsAndComeBackAsObjects) {
    Tool tool;
    // An identifier string resolves to the full entity object. Passing that object back in returns
    // it equal, and leaving the parameter out picks its default, alpha.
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
    const TemporaryFile jsonFile("fields.json", R"({"q": 1})");
    const TemporaryFile textFile("fields.txt", "plain");
    tool.workingDirectory = jsonFile.path.parent_path();
    // The relative name resolves against workingDirectory, and the echo appends the file's
    // contents after its text.
    EXPECT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=>", "--param", "attachment=" + jsonFile.path.filename().string()}),
              exitSuccess) << tool.err;
    EXPECT_EQ(tool.outJSON()["value"], R"(>{"q": 1})");
    // A text file is refused as a usage error, and the message names its type identifier,
    // public.plain-text.
    EXPECT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=>", "--param", "attachment=" + textFile.path.string()}),
              exitUsageError);
    EXPECT_NE(tool.errJSON()["message"].get<std::string>().find("public.plain-text"), std::string::npos);
}

// --params carries JSON, yet a person writes there what --param takes: an
// identifier that is a number as a number, a file as its path.
TEST(ActionsToolRun, ParametersAsJSONTakeANumberForAnIdentifierAndAPathForAFile) {
    // Lives at function scope so that every case, and the failures after the loop, can use it.
    const TemporaryFile jsonFile("params.json", R"({"q": 1})");
    struct Case {
        const char* label;
        json params;
        json value;
    };
    // A JSON number 49 names the same entity as the text "49"; file parameters take relative and
    // absolute paths inside --params as they do in --param.
    const Case cases[] = {
        {"identifier as a number", {{"peer", 49}}, "Forty-Nine"},
        {"identifier as its text", {{"peer", "49"}}, "Forty-Nine"},
        {"relative path", {{"text", ">"}, {"attachment", jsonFile.path.filename().string()}}, R"(>{"q": 1})"},
        {"absolute path", {{"text", ">"}, {"attachment", jsonFile.path.string()}}, R"(>{"q": 1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tool tool;
        tool.workingDirectory = jsonFile.path.parent_path();
        // The case's keys pick the action: a peer case picks a peer, any other case echoes.
        const std::string action = c.params.contains("peer") ? "NavorelTest_PickPeer" : "NavorelTest_Echo";
        ASSERT_EQ(tool({"run", action, "--params", c.params.dump()}), exitSuccess) << tool.err;
        const json value = tool.outJSON()["value"];
        // An entity is compared by its name, an echoed value as it is.
        EXPECT_EQ(value.is_object() ? value["name"] : value, c.value);
    }
    Tool tool;
    // A number that matches no entity fails as usage, and the message quotes it as the text "48".
    EXPECT_EQ(tool({"run", "NavorelTest_PickPeer", "--params", R"({"peer": 48})"}), exitUsageError);
    EXPECT_NE(tool.errJSON().value("message", "").find("no DiagnosticPeer has the identifier \"48\""), std::string::npos)
        << tool.err;
    EXPECT_EQ(tool({"run", "NavorelTest_Echo", "--params", R"({"text": ">", "attachment": "/no/such/file.json"})"}),
              exitUsageError);
    EXPECT_NE(tool.errJSON().value("message", "").find("cannot read the file /no/such/file.json"), std::string::npos)
        << tool.err;
}

TEST(ActionsToolRun, AFileGivenAsAnObjectNeedsWellFormedBase64Data) {
    const auto attachment = [](const std::string& data) {
        // JSON carries only UTF-8: a stray byte beyond ASCII arrives as U+FFFD,
        // still beyond the alphabet.
        const json file{{"type", "IntentFile"}, {"name", "a.json"}, {"typeIdentifier", "public.json"}, {"data", data}};
        // Built by hand so that malformed data reaches the front end. The replace handler keeps
        // dump from throwing on samples that are not valid UTF-8.
        return "attachment=" + file.dump(-1, ' ', false, json::error_handler_t::replace);
    };
    // Every malformed sample is a usage error that leaves standard output empty and says the data
    // is not base64.
    for (const auto& sample : malformedBase64Samples()) {
        Tool tool;
        EXPECT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=>", "--param", attachment(sample.text)}), exitUsageError)
            << sample.label;
        EXPECT_EQ(tool.out, "") << sample.label;
        EXPECT_NE(tool.err.find("is not base64"), std::string::npos) << sample.label << ": " << tool.err;
    }
    for (const auto& sample : wellFormedBase64Samples()) {
        // The echo answers the bytes as text, which JSON carries only as UTF-8.
        if (std::ranges::any_of(sample.bytes, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) continue;
        Tool tool;
        ASSERT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=>", "--param", attachment(sample.text)}), exitSuccess)
            << sample.label << ": " << tool.err;
        // Well-formed data decodes to the sample's bytes, which come after the echo's ">".
        EXPECT_EQ(tool.outJSON()["value"], ">" + sample.bytes) << sample.label;
    }
}

TEST(ActionsToolRun, EachFailureHasItsExitCodeAndMessage) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        int expectedExit;
        json expectedError;        // members that the error object must carry
        std::string messagePart;   // found in its "message" when not empty
    };
    // Exit codes differ by kind. A missing or blank required value gives exitNeedsValue, a failure
    // raised inside the action gives exitActionError, and any mistake in the command line or in
    // its values gives exitUsageError. Misspelt action, parameter and key names get the nearest
    // match in the message.
    const std::vector<Case> cases{
        {"required value missing", {"run", "NavorelTest_Echo"}, exitNeedsValue,
         {{"error", "needsValue"}, {"parameter", "text"}, {"dialog", "What should be echoed?"}},
         "the parameter \"text\" needs a value that is not blank: --param text=<value> (What should be echoed?)"},
        {"given value blank", {"run", "NavorelTest_Echo", "--param", "text=  "}, exitNeedsValue,
         {{"error", "needsValue"}, {"parameter", "text"}, {"dialog", "What should be echoed?"}},
         "the parameter \"text\" needs a value that is not blank: --param text=<value> (What should be echoed?)"},
        {"action error", {"run", "NavorelTest_Echo", "--param", "text=x", "--param", "fails=true"}, exitActionError,
         {{"error", "actionError"}, {"type", "DiagnosticError"}, {"code", "requested"}, {"message", "The echo failed as asked"}},
         ""},
        {"unknown action gets the nearest names", {"run", "GetListOfTab"}, exitUsageError, {{"error", "usage"}},
         "no action is named \"GetListOfTab\"; the nearest: QxNv_Release_GetListOfTabs"},
        {"unknown parameter", {"run", "NavorelTest_Echo", "--param", "colour=red"}, exitUsageError, {{"error", "usage"}},
         "has no parameter \"colour\""},
        // Mistyped names get the nearest, as an unknown action does.
        {"misspelt parameter", {"run", "SimulateTyping", "--param", "charactres=x"}, exitUsageError, {{"error", "usage"}},
         "QxNv_Release_SimulateTyping has no parameter \"charactres\"; the nearest: characters"},
        {"misspelt parameter in --params", {"run", "SimulateTyping", "--params", R"({"charactres": "x"})"}, exitUsageError,
         {{"error", "usage"}}, "QxNv_Release_SimulateTyping has no parameter \"charactres\"; the nearest: characters"},
        {"misspelt parameter of options", {"options", "SimulateNamedKeyPress", "namedkye"}, exitUsageError,
         {{"error", "usage"}}, "has no parameter \"namedkye\"; the nearest: namedKey"},
        {"misspelt key name", {"run", "SimulateNamedKeyPress", "--param", "namedKey=Spcae"}, exitUsageError,
         {{"error", "usage"}}, "parameter \"namedKey\": no NamedKey has the identifier \"Spcae\"; the nearest: 49 (Space)"},
        {"key name in place of its code", {"run", "SimulateNamedKeyPress", "--param", "namedKey=page up"}, exitUsageError,
         {{"error", "usage"}}, "; the nearest: 116 (Page Up)"},
        {"malformed boolean", {"run", "Echo", "--param", "text=x", "--param", "fails=yes"}, exitUsageError,
         {{"error", "usage"}}, "expected true or false, got \"yes\""},
        {"integer of the wrong kind", {"run", "Echo", "--param", "text=x", "--param", "repetitions=two"}, exitUsageError,
         {{"error", "usage"}}, "parameter \"repetitions\": expected an integer, got \"two\""},
        {"enumeration value not allowed", {"run", "SimulateTyping", "--param", "modifiersStatus=sometimes"}, exitUsageError,
         {{"error", "usage"}}, "\"sometimes\" is not one of the allowed values: enabled"},
        {"unknown entity", {"run", "NavorelTest_PickPeer", "--param", "peer=gamma"}, exitUsageError, {{"error", "usage"}}, "gamma"},
        {"a browser that is not installed", {"run", "GetListOfTabs", "--param", "targetContext=com.microsoft.edgemac"},
         exitUsageError, {{"error", "usage"}}, "Microsoft Edge is not installed; "},
        {"no browser at all", {"run", "GetListOfTabs", "--param", "targetContext=firefox"}, exitUsageError,
         {{"error", "usage"}}, "\"firefox\" is no browser Navorel drives"},
        {"a URL without its scheme", {"run", "OpenInTab", "--param", "newURL=example.org"}, exitUsageError,
         {{"error", "usage"}}, "parameter \"newURL\": the value given was refused. A URL starts with http://, https:// or file://"},
        {"a URL of a scheme the browser actions do not open", {"run", "OpenInTab", "--param", "newURL=data:text/html,hi"},
         exitUsageError, {{"error", "usage"}}, "A URL starts with http://, https:// or file://"},
        {"--param without a value", {"run", "NavorelTest_Echo", "--param"}, exitUsageError, {{"error", "usage"}}, "--param needs a value"},
        {"--params not an object", {"run", "NavorelTest_Echo", "--params", "[]"}, exitUsageError, {{"error", "usage"}}, "JSON object"},
        {"--params of a missing file", {"run", "Echo", "--params", "@/nonexistent/params.json"}, exitUsageError,
         {{"error", "usage"}}, "cannot read the file /nonexistent/params.json"},
        {"unknown option", {"run", "Echo", "--colour"}, exitUsageError, {{"error", "usage"}}, "unknown option \"--colour\""},
        {"options of a plain text", {"options", "NavorelTest_Echo", "text"}, exitUsageError, {{"error", "usage"}}, "offers no options"},
        {"list with arguments", {"list", "extra"}, exitUsageError, {{"error", "usage"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tool tool;
        EXPECT_EQ(tool(c.arguments), c.expectedExit);
        EXPECT_EQ(tool.out, "");
        // With false as the third argument, parse returns a discarded value instead of throwing,
        // so error output that is not JSON fails the is_object assertion.
        const json error = json::parse(tool.err, nullptr, false);
        ASSERT_TRUE(error.is_object()) << tool.err;
        // Only the listed members are checked; the error object may carry more.
        for (const auto& [key, value] : c.expectedError.items()) EXPECT_EQ(error[key], value) << key;
        // An empty messagePart, as for list with extra arguments, checks only the exit code and
        // members.
        if (!c.messagePart.empty()) {
            EXPECT_NE(error.value("message", "").find(c.messagePart), std::string::npos) << tool.err;
        }
    }
}

// The menu and key actions take any program, so a program not found is told
// apart from a browser not found.
TEST(ActionsToolRun, AProgramThatIsNotFoundIsNamedAsSuch) {
    // Gedit is installed with a command, mousepad only as a desktop entry whose command is
    // missing, and firefox not at all.
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->install("org.gnome.gedit", "/usr/share/applications/org.gnome.gedit.desktop", "gedit");
    workspace->installWithoutCommand("mousepad", {"/usr/share/applications/mousepad.desktop", "Mousepad", "mousepad"});
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    struct Case {
        const char* action;
        const char* target;
        std::string message;
    };
    const Case cases[] = {
        {"SimulateTyping", "firefox", "parameter \"targetContext\": no installed program has the id firefox"},
        // An entry left behind by the program's removal names what is missing.
        {"SimulateTyping", "mousepad",
         "parameter \"targetContext\": Mousepad (mousepad) can't be started: its desktop entry "
         "/usr/share/applications/mousepad.desktop runs mousepad, which is not installed"},
        {"SimulateNamedKeyPress", "org.gnome.Gedit",
         "parameter \"targetContext\": program identifiers are written in lower case: org.gnome.gedit"},
        // The browser actions' parameter takes browsers only.
        {"GetListOfTabs", "org.gnome.gedit", "parameter \"targetContext\": \"org.gnome.gedit\" is no browser Navorel drives"},
    };
    // Every case is refused at the parameter, before any action runs. org.gnome.Gedit differs from
    // an installed id only in case and gets the lower-case form named. Gedit itself is refused for
    // a browser action.
    for (const auto& [action, target, message] : cases) {
        SCOPED_TRACE(action);
        Tool tool;
        EXPECT_EQ(tool({"run", action, "--param", std::string("targetContext=") + target}), exitUsageError);
        EXPECT_NE(tool.errJSON().value("message", "").find(message), std::string::npos) << tool.err;
    }
}

// An installed program that does not run is the action's to start: the
// parameter takes it, and a start that fails is the action's error, naming it.
TEST(ActionsToolRun, AnInstalledProgramThatDoesNotRunIsTakenAndStartedByTheAction) {
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->install("org.gnome.gedit", "/usr/share/applications/org.gnome.gedit.desktop", "gedit");
    // Opening gedit's desktop entry fails with this text, so the failure comes from the start
    // inside the action.
    workspace->failOpening("/usr/share/applications/org.gnome.gedit.desktop", {"gedit: No such file or directory"});
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    for (const auto& arguments : {std::vector<std::string>{"--param", "title=New"}, std::vector<std::string>{"--param", "characters=abc"}}) {
        // The menu action gets the title argument list and the typing action the characters one.
        // Each gets the target first, then its own parameters.
        const std::string action = arguments[1] == "title=New" ? "GetMenuItemReference" : "SimulateTyping";
        SCOPED_TRACE(action);
        std::vector<std::string> command{"run", action, "--param", "targetContext=org.gnome.gedit"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Tool tool;
        EXPECT_EQ(tool(command), exitActionError);
        // The parameter takes the installed program, so the failure is an action error with code
        // appCouldNotBeActivated. Its message names the program and repeats the opening error.
        EXPECT_EQ(tool.errJSON().value("code", ""), "appCouldNotBeActivated") << tool.err;
        EXPECT_EQ(tool.errJSON().value("message", ""), "gedit (org.gnome.gedit) couldn't be started: gedit: No such file or directory")
            << tool.err;
    }
}

namespace {
using BlankMenuTitles = navorel::testing::MenuActionTest;
} // namespace

// A blank title is no title: the workflow is asked for one, as for a missing
// title, before the program is activated or its menus are read.
TEST_F(BlankMenuTitles, AskForAValueAndActivateNothing) {
    struct Case {
        const char* action;
        json parameters;  // besides the target
        std::vector<std::string> arguments;
        const char* parameter;
    };
    // Spaces, line feeds, tabs, carriage returns and a no-break space U+00A0 all count as blank. A
    // value comes through --params, through a later --param, or is left out, and the one named in
    // the error is the blank or missing one.
    const std::vector<Case> cases{
        {"SelectMenuItemEitherOr", {{"title1", "Copy"}, {"title2", "  "}}, {}, "title2"},
        {"SelectMenuItemEitherOr", {{"title1", "Copy"}, {"title2", "\n"}}, {}, "title2"},
        {"SelectMenuItemEitherOr", {{"title1", "Copy"}}, {"--param", "title2= \t\r\n "}, "title2"},
        {"SelectMenuItemEitherOr", {{"title1", "Copy"}}, {}, "title2"},
        {"SelectMenuItemEitherOr", {{"title1", "\u00A0"}, {"title2", "Copy"}}, {}, "title1"},
        {"SelectMenuItemEitherOr", {{"menuItemBasicsSelection", "path"}, {"path1", "Edit > Copy"}, {"path2", "\n"}}, {}, "path2"},
        {"SelectMenuItem", {{"title", " "}}, {}, "title"},
        {"SelectMenuItem", json::object(), {"--param", "title=\n"}, "title"},
        {"GetMenuItemReference", {{"title", "\n"}}, {}, "title"},
        {"GetMenuItemReference", json::object(), {"--param=title=   "}, "title"},
    };
    for (const auto& c : cases) {
        // withTarget adds the fixture's target to the case's parameters; the case's extra
        // arguments come after --params.
        std::vector<std::string> arguments{"run", c.action, "--params",
                                           navorel::testing::withTarget(example, c.parameters).dump()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(json(arguments).dump());
        Tool tool;
        EXPECT_EQ(tool(arguments), exitNeedsValue) << tool.err;
        EXPECT_EQ(tool.out, "");
        const std::string parameter = c.parameter;
        // Blank and missing values get the same error. Here dialog is null, whereas the echo's
        // error carries its prompt.
        EXPECT_EQ(tool.errJSON(), json({{"error", "needsValue"},
                                        {"parameter", parameter},
                                        {"dialog", nullptr},
                                        {"message", "the parameter \"" + parameter + "\" needs a value that is not blank: --param " +
                                                        parameter + "=<value>"}}));
    }
    // Checked once after every case: none activated the program, called the accessibility layer
    // for its pid or pressed keys.
    EXPECT_EQ(activations(), 0);
    EXPECT_EQ(accessibility->calls(pid), 0);
    EXPECT_TRUE(pressed().empty());
}

// People call an action what the front end shows it as.
TEST(ActionsToolCommandLine, TakesAnActionByItsTitle) {
    struct Case {
        std::vector<std::string> arguments;
        const char* printed;  // found in standard output
    };
    // Matching takes the action's title regardless of case and spacing, so "GetBrowserTabs" and
    // "run  javascript" resolve. --help after run describes the action as describe does.
    const Case cases[] = {
        {{"describe", "Get Browser Tabs"}, "QxNv_Release_GetListOfTabs: Get Browser Tabs\n"},
        {{"describe", "GetBrowserTabs"}, "QxNv_Release_GetListOfTabs: Get Browser Tabs\n"},
        {{"describe", "run  javascript"}, "QxNv_Release_RunJavascriptInTab: Run JavaScript\n"},
        {{"run", "get browser tabs", "--help"}, "QxNv_Release_GetListOfTabs: Get Browser Tabs\n"},
        {{"options", "Pick Peer", "peer"}, "\"beta\""},
        {{"run", "pickpeer", "--param", "peer=beta"}, "\"Beta\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json(c.arguments).dump());
        Tool tool;
        ASSERT_EQ(tool(c.arguments), exitSuccess) << tool.err;
        EXPECT_NE(tool.out.find(c.printed), std::string::npos) << tool.out;
    }

    Tool tool;
    // A title that only nearly matches is refused, and the nearest action is offered with its
    // title.
    EXPECT_EQ(tool({"describe", "Get Browser Tab"}), exitUsageError);
    EXPECT_NE(tool.errJSON().value("message", "").find("the nearest: QxNv_Release_GetListOfTabs (Get Browser Tabs)"),
              std::string::npos) << tool.err;
}

TEST(ActionsToolCommandLine, AnUnknownFormGetsTheUsageAsText) {
    // Both no arguments and an unknown command print a text usage, not JSON, and send no request.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"walk"}}) {
        Tool tool;
        EXPECT_EQ(tool(arguments), exitUsageError);
        EXPECT_TRUE(tool.err.starts_with("navorel-actions: ")) << tool.err;
        EXPECT_NE(tool.err.find("\nusage: navorel-actions"), std::string::npos) << tool.err;
        EXPECT_EQ(tool.requestsSent, 0);
    }
}

TEST(ActionsToolCommandLine, HelpAndVersionPrintWithoutTheApplication) {
    struct Case {
        std::vector<std::string> arguments;
        const char* starts;
    };
    for (const auto& c : {Case{{"--help"}, "usage: navorel-actions"}, Case{{"-h"}, "usage: navorel-actions"},
                          Case{{"--version"}, "navorel-actions "}}) {
        SCOPED_TRACE(c.arguments[0]);
        Tool tool;
        // With the application unreachable, a zero request count shows that help and version need
        // no request at all.
        tool.applicationReachable = false;
        EXPECT_EQ(tool(c.arguments), exitSuccess);
        EXPECT_TRUE(tool.out.starts_with(c.starts)) << tool.out;
        EXPECT_EQ(tool.requestsSent, 0);
    }
}

TEST(ActionsToolCommandLine, AnActionsHelpShowsItsParametersTypesDefaultsAndAllowedValues) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"describe", "SimulateTyping"}, std::vector<std::string>{"run", "SimulateTyping", "--help"}}) {
        SCOPED_TRACE(arguments[0]);
        Tool tool;
        ASSERT_EQ(tool(arguments), exitSuccess) << tool.err;
        EXPECT_TRUE(tool.out.starts_with("QxNv_Release_SimulateTyping: Simulate Typing\n")) << tool.out;
        // The two-space indent, the field order and the required and default parts are checked
        // exactly.
        EXPECT_NE(tool.out.find("  characters  text, required\n"), std::string::npos) << tool.out;
        EXPECT_NE(tool.out.find("  modifiersStatus  enum KeyboardModifiersStatus, required, default \"disabled\"\n"),
                  std::string::npos) << tool.out;
        EXPECT_NE(tool.out.find("allowed: enabled ("), std::string::npos) << tool.out;
        // The target parameter's help says it takes any installed program by its desktop-file id.
        EXPECT_NE(tool.out.find("any installed program by its desktop-file id"), std::string::npos) << tool.out;
    }
}

TEST(ActionsToolCommandLine, AnActionsHelpShowsWhatEachParameterIsFor) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"describe", "RunJavascriptInTab"},
                                                      std::vector<std::string>{"run", "RunJavascriptInTab", "--help"}}) {
        SCOPED_TRACE(arguments[0]);
        Tool tool;
        ASSERT_EQ(tool(arguments), exitSuccess) << tool.err;
        // The code's description, wrapped under its title: the result comes from a `return`.
        const auto code = tool.out.find("  jsCode  text, required\n      JavaScript\n      Pass in a block of JS");
        ASSERT_NE(code, std::string::npos) << tool.out;
        EXPECT_NE(tool.out.find("`return`", code), std::string::npos) << tool.out;
        // Wrapped to the terminal's usual width, paragraphs kept apart.
        std::istringstream lines(tool.out.substr(code));
        // Checks the lines from jsCode's entry up to the next parameter, pauseAfter. Lines of
        // allowed values are exempt from the 78-column limit.
        for (std::string line; std::getline(lines, line) && !line.starts_with("  pauseAfter");) {
            if (!line.starts_with("      allowed:")) {
                EXPECT_LE(line.size(), 78u) << line;
            }
        }
    }
}

TEST(ActionsToolCommandLine, AFailedWriteToStandardOutputIsAnError) {
    Tool tool;
    std::ostringstream broken;
    // A stream in a bad state takes no writes; the run must report this with exitOutputFailed and
    // an output error on standard error.
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(tool.run({"run", "Echo", "--param", "text=x"}, &broken), exitOutputFailed);
    EXPECT_EQ(tool.errJSON()["error"], "output");
}

TEST(ActionsToolRun, AnUnreachableApplicationHasItsOwnExitCode) {
    Tool tool;
    tool.applicationReachable = false;
    // The transport's error text becomes the message unchanged.
    EXPECT_EQ(tool({"run", "NavorelTest_ProcessInfo"}), exitUnavailable);
    EXPECT_EQ(tool.errJSON()["error"], "unavailable");
    EXPECT_EQ(tool.errJSON()["message"], "no socket");
}

TEST(ActionsToolProtocol, AnApplicationOfAnotherProtocolIsSaidSoAndNothingRuns) {
    Tool tool;
    // The service is asked directly. A version one lower and a request with no protocol member
    // both get protocolMismatch, together with the service's own version.
    ActionService& service = *tool.service;
    const json older = {{"request", "run"}, {"protocol", ActionProtocol::version - 1}, {"action", "Echo"},
                        {"parameters", {{"text", "x"}}}};
    const json unversioned = {{"request", "list"}};
    for (const auto& request : {older, unversioned}) {
        const json answer = service.answer(request);
        EXPECT_EQ(answer["error"], "protocolMismatch") << request;
        EXPECT_EQ(answer["protocol"], ActionProtocol::version);
    }

    std::ostringstream out, err;
    // A transport that always claims protocol 1 stands for an application of another protocol. The
    // front end reports it as unavailable, naming both versions, and writes nothing to standard
    // output.
    const int status = runActionsTool({"run", "Echo", "--param", "text=x"},
                                      {out, err, [](const json&) -> std::expected<std::string, std::string> {
                                           return json({{"error", "protocolMismatch"}, {"protocol", 1}}).dump();
                                       }, nullptr, nullptr, "/"});
    EXPECT_EQ(status, exitUnavailable);
    EXPECT_NE(json::parse(err.str())["message"].get<std::string>().find("speaks protocol " +
                                                                          std::to_string(ActionProtocol::version) +
                                                                          " but the running application speaks 1"),
              std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST(ActionsToolRun, ABusyApplicationIsAskedAgainAndNeverMakesAUsageError) {
    struct Case {
        int busyAnswers;
        int status;
    };
    // Three busy answers and then a served one succeed. With a thousand busy answers the front end
    // gives up after more than one request, as unavailable and saying it is too busy, never as a
    // usage error.
    for (const auto& c : {Case{3, exitSuccess}, Case{1000, exitUnavailable}}) {
        SCOPED_TRACE(c.busyAnswers);
        Tool tool;
        tool.busyAnswers = c.busyAnswers;
        tool.busyRetrySeconds = 0.5;
        EXPECT_EQ(tool({"run", "NavorelTest_Echo", "--param", "text=hi"}), c.status) << tool.err;
        if (c.status == exitSuccess) {
            EXPECT_EQ(tool.outJSON(), json({{"value", "hi"}}));
            // One request per busy answer plus the one served: 3 + 1 = 4.
            EXPECT_EQ(tool.requestsSent, c.busyAnswers + 1);
        } else {
            EXPECT_EQ(tool.errJSON()["error"], "unavailable");
            EXPECT_NE(tool.errJSON()["message"].get<std::string>().find("too busy"), std::string::npos) << tool.err;
            EXPECT_GT(tool.requestsSent, 1);
        }
    }
}
