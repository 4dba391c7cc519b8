/*
 * Builds an AppleScript interpreter harness over an in-memory browser and fake System Events.
 * compose() assembles a full script the same way the runner does: template plus library,
 * placeholders filled, JavaScript written to a file and polled, success and failure calls
 * rewritten, comment and blank lines dropped. runAction() writes that script to disk and runs its
 * main handler on a fresh host. successPayload() and failureCode() then decode the three-item
 * reply.
 */
#include "support/ScriptTestBed.h"

#include "RunningAppleScript/ScriptTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace navorel::testing {

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so replacement text that contains from is not
    // scanned again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Only spaces and tabs are trimmed at the front, while a trailing carriage return is also removed.
// A blank line becomes empty.
std::string trimmed(const std::string& line) {
    std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    std::size_t end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
}

// These names are shared by the JavaScript wrapper and the AppleScript polling block that
// compose() writes, so both sides must use the same values.
const char* const canary = "__01HZCANARY";
const char* const resultName = "__01HZRESULT";
const char* const marker = "res01HZEMPTY";

} // namespace

// Reads the whole fixture file. A missing file yields an empty string.
std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(NAVOREL_TEST_SOURCE_DIR) + "/tests/fixtures/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string windowCountGuard() { return "-- Check for available browser windows\nif (count of windows) is 0 then\n  return failure(2)\nend if"; }
std::string frontVarsLine() { return "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()"; }
std::string specificWindowSnippet(const std::string& windowID) {
    return "-- Check for specific browser window\nset nativeWindow to my findNativeWindowWithID(\"" + windowID +
           "\")\nif nativeWindow is missing value or nativeWindow is null then\n  return failure(7)\nend if\n\nset "
           "REQUESTED_WINDOW to nativeWindow";
}
std::string frontTabJavascriptPayload() {
    return windowCountGuard() + "\n" + frontVarsLine() + "\nset nativeTab to FRONT_TAB\n__JAVASCRIPT_EXECUTION_CODE__";
}
std::string specificTabJavascriptPayload(const std::string& tabID) {
    return windowCountGuard() + "\nset tabID to \"" + tabID +
           "\"\nset nativeObjects to my findNativeTabAndWindowForTabID(tabID)\nif nativeObjects is missing value or "
           "nativeObjects is null then\n  return failure(5)\nend if\n\nset {nativeTab, nativeWindow} to "
           "nativeObjects\n__JAVASCRIPT_EXECUTION_CODE__";
}

// The folder name has a random suffix. Every Chromium kind and Safari are registered as factories
// over the same browser model, so all targets see one shared state.
ScriptTestBed::ScriptTestBed() {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("navorel-interpreter-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    for (const auto& member : chromiumBrowserKinds()) {
        // Each factory captures its own copy of the shared_ptr, which keeps the browser alive for
        // as long as the factory.
        auto chromium = browser;
        applications->add(member.bundleIdentifier, member.name,
                          [chromium, name = std::string(member.name)] { return makeChromiumApplication(name, chromium); });
    }
    auto model = browser;
    applications->add(safariBundleIdentifier, "Safari", [model] { return makeSafariApplication(safariView(model)); });
    auto events = systemEvents;
    applications->add(systemEventsBundleIdentifier, "System Events",
                      [events] { return makeSystemEventsApplication(events); });
    systemEvents->setProcesses({{"Safari", "com.apple.Safari", true, true, {}, {}}});
    // Window names are read through the lambda each time they are asked for, so they follow the
    // browser's current state.
    systemEvents->setWindowNames("Safari", [model] { return model->processWindowNames(); });
}

ScriptTestBed::~ScriptTestBed() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

std::string ScriptTestBed::compose(const std::string& bundleID, const std::string& payload,
                                   const std::vector<std::pair<std::string, std::string>>& sortedArguments,
                                   const std::string& javascript, double javascriptTimeout) {
    std::string keys;
    // Keys are joined with ", " in the given order. For example, {{"a","1"},{"b","2"}} gives "a,
    // b".
    for (const auto& [key, value] : sortedArguments) keys += (keys.empty() ? "" : ", ") + key;
    // Only the exact identifier "com.apple.safari" selects the Safari library. Any other
    // identifier gets the Chromium library.
    std::string library(bundleID == "com.apple.safari" ? safariScriptLibrary : chromiumScriptLibrary);
    std::string script = std::string(mainScriptTemplate) + library;
    replaceAll(script, "__APPLESCRIPT__", payload);
    replaceAll(script, "__ARGKEYS__", keys);
    replaceAll(script, "__BROWSER_BUNDLE_ID__", bundleID);
    replaceAll(script, "__MAIN_RECEIVER_ID__", bundleID);
    replaceAll(script, "__PAGE_TEXT_UNITS__", pageTextUnits());
    // For empty or whitespace-only JavaScript, no file is written and the two JavaScript
    // placeholders are left as they are.
    if (!trimmed(javascript).empty()) {
        auto path = folder / "script.js";
        // The wrapper first sets the canary. It then runs the code in an async function that turns
        // a thrown error into its text, and stores the result as an array of strings, or the
        // marker when the result is null or undefined.
        std::ofstream(path) << "window." << canary << " = \"alive\";\n(async function() {\n  try {\n    /* library */\n    "
                            << javascript << "\n  } catch (error) {\n    return error.toString()\n  }\n})()\n  .then(res => {\n    window."
                            << resultName << " = (res === undefined || res === null)\n      ? [\"" << marker
                            << "\"]\n      : [res]\n        .flat(Infinity)\n        .map(elem => String(elem))\n  });";
        replaceAll(script, "__JAVASCRIPT_PATH__", path.string());
        // Each round waits 0.2 seconds. For example, a timeout of 0.5 gives 0.5/0.2 = 2.5,
        // truncated to 2, plus 1, so 3 rounds.
        int rounds = static_cast<int>(javascriptTimeout / 0.2) + 1;
        // Each round returns failure 4 once the canary is no longer "alive". Otherwise it reads
        // the result, deletes it from the page and returns it as success, or keeps polling while
        // the read gives -1.
        std::string block = std::string("my executeJavascriptTempFileInTab(nativeTab)\nrepeat ") + std::to_string(rounds) +
                            " times\nset canary to my executeJavascriptInTab(\"'' + window." + canary +
                            "\", nativeTab)\nif canary is not \"alive\" then\nreturn failure(4)\nend if\nset res to my "
                            "executeJavascriptInTab(\"window." + resultName +
                            " || -1\", nativeTab)\nif res is not -1 then\nmy executeJavascriptInTab(\"delete window." +
                            resultName + "\", nativeTab)\nreturn success(res)\nend if\ndelay 0.2\nend repeat";
        replaceAll(script, "__JAVASCRIPT_EXECUTION_CODE__", block);
    }
    replaceAll(script, "__MAIN_HANDLER_NAME__", "runTESTHANDLER");
    // This runs before the general rule so that an empty success call gets an empty record
    // argument. The general rule no longer matches text that already reads "return my".
    replaceAll(script, "return success()", "return my success({})");
    replaceAll(script, "return success(", "return my success(");
    replaceAll(script, "return failure(", "return my failure(");
    replaceAll(script, "return my my ", "return my ");
    std::stringstream lines(script);
    std::string line, out;
    // Output lines are trimmed and joined with single newlines, with no trailing newline.
    while (std::getline(lines, line, '\n')) {
        std::string t = trimmed(line);
        if (t.empty() || t.starts_with("--")) continue;
        out += (out.empty() ? "" : "\n") + t;
    }
    return out;
}

ScriptCompletion ScriptTestBed::runAction(const std::string& bundleID, const std::string& payload,
                                          std::vector<std::pair<std::string, std::string>> sortedArguments,
                                          const std::string& javascript, double javascriptTimeout) {
    std::string script = compose(bundleID, payload, sortedArguments, javascript, javascriptTimeout);
    std::vector<std::string> values;
    // Values are passed in the same order as the keys compose() listed.
    for (const auto& [key, value] : sortedArguments) values.push_back(value);
    // Each run gets a new host over the bed's shared applications, clock and limits.
    InterpreterScriptHost host({applications, clock, limits});
    auto file = folder / "script.applescript";
    std::ofstream(file) << script;
    // A preparation error fails the test, but the run is still attempted.
    EXPECT_EQ(host.prepareTask(file), std::nullopt);
    return host.run(file, "runTESTHANDLER", values);
}

// Only the handler name is substituted. The source runs directly with no arguments.
ScriptCompletion ScriptTestBed::runStandalone(const std::string& script) {
    std::string text = script;
    replaceAll(text, "__MAIN_HANDLER_NAME__", "runTESTHANDLER");
    InterpreterScriptHost host({applications, clock, limits});
    return host.runSource(text, "runTESTHANDLER", {});
}

nlohmann::json successPayload(const ScriptCompletion& completion) {
    EXPECT_FALSE(completion.error.has_value()) << completion.error.value_or("");
    // A usable reply is an array of at least three items. Item 0 is the success flag and item 2 is
    // the JSON payload text.
    if (!completion.reply || !completion.reply->is_array() || completion.reply->size() < 3) {
        // With no reply, value_or(nullptr) dumps as null.
        ADD_FAILURE() << "no three-item reply: " << completion.reply.value_or(nullptr).dump();
        return nullptr;
    }
    const auto& reply = *completion.reply;
    EXPECT_EQ(reply[0], true) << reply.dump();
    if (!reply[2].is_string()) return nullptr;
    // Parsing with exceptions off turns malformed payload text into a discarded value instead of
    // throwing.
    return nlohmann::json::parse(reply[2].get<std::string>(), nullptr, false);
}

// A completion error is recorded as a test failure, yet a code is still extracted from the reply.
int failureCode(const ScriptCompletion& completion) {
    if (completion.error) ADD_FAILURE() << *completion.error;
    if (!completion.reply || !completion.reply->is_array() || completion.reply->size() < 3) return -1000;
    const auto& reply = *completion.reply;
    // -1000 is returned unless item 0 is false and item 2 is an integer.
    if (reply[0] != false || !reply[2].is_number_integer()) return -1000;
    return reply[2].get<int>();
}

} // namespace navorel::testing
