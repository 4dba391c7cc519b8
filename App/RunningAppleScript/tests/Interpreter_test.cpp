/*
 * Runs AppleScript source through InterpreterScriptHost, using ScriptTestBed to supply the
 * applications, clock, System Events processes, browser model and limits. The tests pin down how
 * replies are written as JSON and which error number ends each kind of failure message. They also
 * cover identifier case rules, how lists are shared and joined, what a set statement yields, and
 * how time limits and recursion end a run. Further tests run the detection and permission-probe
 * fixture scripts, create browser windows in both browser families, check a browser that refuses
 * JavaScript, and check the live interpreter factory.
 */
#include "support/ScriptTestBed.h"

#include "Dependencies/DependencyValues.h"
#include "RunningAppleScript/ScriptTexts.h"

#include <gtest/gtest.h>

#include <chrono>

namespace navorel::testing {
namespace {

// Runs `on t()` with the given body against a bed.
ScriptCompletion runBody(ScriptTestBed& bed, const std::string& body, const std::string& prelude = "") {
    // The prelude comes before the wrapped body so that its handlers and properties belong to the
    // same script; the body goes inside the handler named by the main-handler placeholder, which
    // closes with a bare end.
    return bed.runStandalone(prelude + "\non __MAIN_HANDLER_NAME__()\n" + body + "\nend");
}

TEST(Interpreter, JsonStringifyWritesWhatTheReplyProtocolExpects) {
    struct Case {
        const char* value;
        const char* json;
    };
    // Each case pairs an AppleScript literal with the exact text jsonStringify must produce: a
    // slash is escaped as "\/", an empty list becomes "[\n\n]", and records use " : " separators
    // with two-space indents.
    const Case cases[] = {
        {"true", "true"},
        {"\"a/b \\\"q\\\"\"", "\"a\\/b \\\"q\\\"\""},
        // Escapes between runs of plain text, and plain text after the last.
        {"\"a\\tb\\nc\\\\d é\"", "\"a\\tb\\nc\\\\d é\""},
        {"{}", "[\n\n]"},
        {"{1, null, {null, {2, null}}}", "[\n  1,\n  null,\n  [\n    null,\n    [\n      2,\n      null\n    ]\n  ]\n]"},
        {"\"null\"", "\"null\""},
        {"{a:1, b:null, c:{d:\"x\"}}", "{\n  \"a\" : 1,\n  \"b\" : null,\n  \"c\" : {\n    \"d\" : \"x\"\n  }\n}"},
        {"0.5", "0.5"},
    };
    std::string template_(mainScriptTemplate);
    for (const auto& c : cases) {
        ScriptTestBed bed;
        std::string script = template_;
        // Deletes the 15-character action placeholder and the 11-character argument placeholder so
        // the template parses on its own and an added probe handler can call its jsonStringify.
        script.replace(script.find("__APPLESCRIPT__"), 15, "");
        script.replace(script.find("__ARGKEYS__"), 11, "");
        InterpreterScriptHost host({bed.applications, bed.clock, {}});
        auto reply = host.runSource(script + "\non probe()\nreturn jsonStringify(" + c.value + ")\nend probe\n", "probe", {});
        ASSERT_FALSE(reply.error.has_value()) << c.value << ": " << *reply.error;
        // The handler returns text, so the reply is compared with a JSON string that holds the
        // expected JSON text rather than with parsed JSON.
        EXPECT_EQ(reply.reply, nlohmann::json(c.json)) << c.value;
    }
}

TEST(Interpreter, ValuesTheJsonWriterCannotHoldFailWithItsMessage) {
    ScriptTestBed bed;
    // The JSON writer is called directly here, bypassing jsonStringify's null swapping, so the
    // null inside the list reaches the writer and the run fails with the writer's message.
    auto completion = runBody(bed, "return (current application's NSJSONSerialization's dataWithJSONObject:{a:{null}} "
                                   "options:5 |error|:(missing value))");
    ASSERT_TRUE(completion.error.has_value());
    EXPECT_NE(completion.error->find("Invalid type in JSON write"), std::string::npos) << *completion.error;
}

TEST(Interpreter, ErrorsCarryAppleScriptNumbers) {
    struct Case {
        const char* body;
        const char* number;
    };
    // Every message must end with the parenthesised number. The Chrome case fails because this bed
    // registers no browser, and helper() inside a tell block fails even though the prelude defines
    // it.
    const Case cases[] = {
        {"return undefinedThing", "(-2753)"},
        {"return item 3 of {1, 2}", "(-1728)"},
        {"return \"abc\" as integer", "(-1700)"},
        {"return {1} as record", "(-1700)"},
        {"tell application \"System Events\" to return name of process \"Nope\"", "(-1728)"},
        {"tell application id \"com.google.chrome\"\nreturn count of windows\nend tell", "(-1728)"},
        {"tell application \"System Events\"\nreturn helper()\nend tell", "(-1708)"},
        {"return my missingHandler()", "(-1708)"},
        {"error \"Could not read JS file at: x\"", "(-2700)"},
        {"error \"custom\" number 42", "(42)"},
        {"set x to {1, 2\nreturn x", "(-2741)"},
        {"using terms from application \"Mail\"\nend using terms from", "(-2741)"},
    };
    for (const auto& c : cases) {
        ScriptTestBed bed;
        // A fresh application set holds only System Events, whose factory shares the bed's process
        // model, so any browser lookup fails.
        bed.applications = std::make_shared<ScriptApplications>();  // no browser at all
        auto events = bed.systemEvents;
        bed.applications->add(systemEventsBundleIdentifier, "System Events",
                              [events] { return makeSystemEventsApplication(events); });
        auto completion = runBody(bed, c.body, "on helper()\nreturn 1\nend helper");
        ASSERT_TRUE(completion.error.has_value()) << c.body;
        EXPECT_TRUE(completion.error->ends_with(c.number)) << c.body << " → " << *completion.error;
    }
}

TEST(Interpreter, IdentifiersIgnoreCaseAndRecordLabelsKeepTheirSpelling) {
    ScriptTestBed bed;
    InterpreterScriptHost host({bed.applications, bed.clock, {}});
    // The handler is asked for as "RUNX" and its parameter is spelled three ways, yet all of them
    // resolve; the record keeps the label "tabURL" as it was first written, even after a set that
    // spells it "TABurl".
    auto completion = host.runSource("on runX(newUrl)\nset myRecord to {tabURL:newURL}\nset TABurl of myrecord to "
                                     "NEWURL & \"/\"\nreturn myRecord\nend runX",
                                     "RUNX", {"https://a"});
    ASSERT_FALSE(completion.error.has_value()) << *completion.error;
    EXPECT_EQ(*completion.reply, (nlohmann::json{{"tabURL", "https://a/"}}));

    // Accents are significant but case is not: "état" reaches ÉTAT (set to 3), while "etat"
    // reaches Etat (still 2).
    auto accented = runBody(bed, "set r to {ÉTAT:1, Etat:2}\nset état of r to 3\nreturn {état of r, etat of r}");
    ASSERT_FALSE(accented.error.has_value()) << *accented.error;
    EXPECT_EQ(*accented.reply, nlohmann::json::array({3, 2}));
}

TEST(Interpreter, IntegersAndTextsAreNeverEqual) {
    ScriptTestBed bed;
    // Expected, in order: an integer never equals text, text comparison ignores case, 2 equals
    // 2.0, and the membership, contains and null tests hold.
    auto completion = runBody(bed, "return {1 is \"1\", \"ABC\" is \"abc\", 2 is 2.0, \"b\" is in {\"a\", \"b\"}, "
                                   "{1, 2} contains 2, (\"x\" is not null)}");
    EXPECT_EQ(*completion.reply, nlohmann::json::array({false, true, true, true, true, true}));
}

// Growing a list with `set x to x & more` gives a new list each time: a
// variable that shared the old list keeps it, and a right side that replaces
// or holds the list sees the list as it was.
TEST(Interpreter, JoiningOntoAListVariableLeavesEveryOtherHolderItsOwnList) {
    struct Case {
        const char* what;
        const char* script;
        const char* json;
    };
    const Case cases[] = {
        {"a loop growing one list", "set L to {1}\nrepeat 3 times\nset L to L & {2}\nend repeat\nreturn L", "[1,2,2,2]"},
        {"a second variable sharing the list",
         "set L to {1}\nset M to L\nset L to L & {2}\nset end of L to 3\nreturn {L, M}", "[[1,2,3],[1]]"},
        {"the list joined to itself", "set L to {1, 2}\nset L to L & L\nreturn L", "[1,2,1,2]"},
        {"the list inside what is joined", "set L to {1}\nset L to L & {L}\nreturn L", "[1,[1]]"},
        {"a record's values", "set L to {1}\nset L to L & {a:2, b:3}\nreturn L", "[1,2,3]"},
        {"a single value", "set L to {1}\nset L to L & \"x\"\nreturn L", "[1,\"x\"]"},
        {"a right side that replaces the property",
         "set my P to {1}\nset my P to my P & {my replaceP()}\nreturn {my P, my Q}", "[[1,2],[9]]"},
        {"a right side that grows the property in place",
         "set my P to {1}\nset my P to my P & {my growP()}\nreturn my P", "[1,5,2]"},
    };
    // Shared prelude for every case: two properties and two handlers that change P while a join is
    // being evaluated.
    const std::string handlers = "property P : {}\nproperty Q : {}\n"
                                 "on replaceP()\nset my P to {9}\nset my Q to my P\nreturn 2\nend replaceP\n"
                                 "on growP()\nset end of my P to 5\nreturn 2\nend growP\n";
    for (const auto& c : cases) {
        ScriptTestBed bed;
        auto completion = runBody(bed, c.script, handlers);
        ASSERT_FALSE(completion.error.has_value()) << c.what << ": " << *completion.error;
        EXPECT_EQ(*completion.reply, nlohmann::json::parse(c.json)) << c.what;
    }
}

// A `set` both stores its value and is the statement's result, which a
// handler ending with it answers: each must get the whole value.
TEST(Interpreter, ASetLeavesItsValueBothInItsTargetAndAsItsResult) {
    struct Case {
        const char* what;
        const char* handler;
        const char* json;
    };
    const Case cases[] = {
        {"a variable", "on f(L)\nset t to \"some text\"\nend f", "[\"some text\",[]]"},
        {"the end of a list", "on f(L)\nset end of L to \"some text\"\nend f", "[\"some text\",[\"some text\"]]"},
        {"an item of a list", "on f(L)\nset end of L to 0\nset item 1 of L to {\"x\"}\nend f", "[[\"x\"],[[\"x\"]]]"},
        {"a record's field", "on f(L)\nset R to {a:1}\nset end of L to R\nset a of R to \"some text\"\nend f",
         "[\"some text\",[{\"a\":\"some text\"}]]"},
    };
    for (const auto& c : cases) {
        ScriptTestBed bed;
        // L is passed to f and changed in place, so the reply shows both f's result (its last set)
        // and what f left in L; for example, setting item 1 to {"x"} gives r = ["x"] and L =
        // [["x"]].
        auto completion = runBody(bed, "set L to {}\nset r to f(L)\nreturn {r, L}", c.handler);
        ASSERT_FALSE(completion.error.has_value()) << c.what << ": " << *completion.error;
        EXPECT_EQ(*completion.reply, nlohmann::json::parse(c.json)) << c.what;
    }
}

// A list of tens of thousands of items grown by joining stays well inside
// a short time limit: the list is not copied on every pass.
TEST(Interpreter, AListGrownByJoiningIsNotCopiedOnEveryPass) {
    ScriptTestBed bed;
    bed.limits.timeLimitSeconds = 20;
    // With 100000 joins of a one-item list, copying the whole list on every pass would cost time
    // that grows with the square of the length, well beyond the 20-second limit.
    auto completion = runBody(bed, "set L to {}\nrepeat 100000 times\nset L to L & {{a:1}}\nend repeat\nreturn count of L");
    ASSERT_FALSE(completion.error.has_value()) << *completion.error;
    EXPECT_EQ(*completion.reply, 100000);
}

TEST(Interpreter, AScriptThatLoopsForeverEndsAtTheTimeLimit) {
    ScriptTestBed bed;
    bed.limits.timeLimitSeconds = 0.2;
    auto started = std::chrono::steady_clock::now();
    // The try block with an empty on error branch must not catch the timeout, or the loop would
    // never end.
    auto busy = runBody(bed, "repeat\ntry\nset x to 1\non error\nend try\nend repeat");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_TRUE(busy.error.has_value());
    EXPECT_EQ(*busy.error, "AppleEvent timed out. (-1712)");

    // Delays count towards the limit: caught errors do not keep the run alive.
    bed.limits.timeLimitSeconds = 120;
    auto sleeping = runBody(bed, "repeat\ntry\ndelay 10\non error\nend try\nend repeat");
    EXPECT_EQ(sleeping.error, "AppleEvent timed out. (-1712)");
    // Each pass sleeps 10 seconds, so with a 120-second limit the run stops after about twelve
    // delays; the 121 bound allows the last step to overshoot slightly.
    EXPECT_LE(bed.clock->slept(), 121.0);
}

TEST(Interpreter, EndlessRecursionEndsAsAStackOverflow) {
    ScriptTestBed bed;
    // deeper has no base case, so the run has to end through the interpreter's own depth check
    // with this fixed message.
    auto completion = bed.runStandalone("on __MAIN_HANDLER_NAME__()\nreturn my deeper(1)\nend\non deeper(n)\nreturn my "
                                        "deeper(n + 1)\nend deeper");
    EXPECT_EQ(completion.error, "Stack overflow. (-2706)");
}

TEST(Interpreter, DetectionAnswersTheFrontmostBrowserOrTheApplicationBehind) {
    std::string detection = fixtureText("detection.applescript");
    {
        ScriptTestBed bed;
        // The process's identifier is "com.google.Chrome", but the answer is the lowercase form.
        bed.systemEvents->setProcesses({{"Chrome", "com.google.Chrome", true}, {"Shortcuts", "com.apple.shortcuts"}});
        EXPECT_EQ(successPayload(bed.runStandalone(detection)), "com.google.chrome");
    }
    ScriptTestBed bed;
    bed.systemEvents->setProcesses({{"Shortcuts", "com.apple.shortcuts", true},
                                    {"Chrome", "com.google.Chrome"},
                                    {"Files", "org.gnome.Nautilus"}});
    // With Shortcuts marked in front and Chrome behind it, the answer is still Chrome's
    // identifier.
    EXPECT_EQ(successPayload(bed.runStandalone(detection)), "com.google.chrome");
    auto processes = *bed.systemEvents->processes();
    EXPECT_EQ(processes.front().name, "Shortcuts");  // shown and activated again
    EXPECT_TRUE(processes.front().visible);
}

TEST(Interpreter, PermissionProbeAnswersTrueWhateverHappensInsideItsTry) {
    std::string probe = fixtureText("probe.applescript");
    ScriptTestBed bed;
    bed.browser->addWindow({.tabs = {{.title = "A"}}});
    bed.systemEvents->setProcesses({{"Chrome", "com.google.chrome", false, true, {}, {{"File", {"New Tab"}}}}});
    // Registers an application under the Navorel identifier, backed by its own empty System Events
    // model, for the probe script to talk to.
    bed.applications->add("com.fernquill.navorel", "Navorel", [] {
        return makeSystemEventsApplication(std::make_shared<FakeSystemEvents>());
    });
    auto chrome = probe;
    // Replaces the six-character BUNDLE marker in the fixture with the identifier of the browser
    // being probed.
    chrome.replace(chrome.find("BUNDLE"), 6, "com.google.chrome");
    EXPECT_EQ(successPayload(bed.runStandalone(chrome)), true);

    auto safari = probe;  // Safari is missing: the error stays inside the try
    safari.replace(safari.find("BUNDLE"), 6, "com.apple.safari");
    // This bed has only the Navorel application, so the Safari lookup fails inside the probe's try
    // and the reply is still true.
    ScriptTestBed linux;
    linux.applications = std::make_shared<ScriptApplications>();
    linux.applications->add("com.fernquill.navorel", "Navorel",
                            [] { return makeSystemEventsApplication(std::make_shared<FakeSystemEvents>()); });
    EXPECT_EQ(successPayload(linux.runStandalone(safari)), true);
}

TEST(Interpreter, CreateWindowVariantsOfBothFamilies) {
    ScriptTestBed bed;
    bed.browser->addWindow({.tabs = {{.title = "A", .url = "https://a.example/"}}});
    auto chromium = successPayload(bed.runAction(
        "com.google.chrome",
        "set nativeWindow to make window with properties {   mode: \"incognito\",   given name: \"Say \\\"hi\\\"\" "
        "}\ndelay 0.8\nset URL of first tab in nativeWindow to \"https://b.example/\"\nreturn success(my "
        "makeBrowserWindowData(nativeWindow))"));
    EXPECT_EQ(chromium["isPrivate"], true);
    EXPECT_EQ(chromium["activeTab"]["tabURL"], "https://b.example/");
    EXPECT_EQ(bed.browser->windows().front().givenName, "Say \"hi\"");

    auto standard = successPayload(bed.runAction(
        "com.apple.safari", "activate\nmake document with properties {URL: \"https://c.example/\"}\nreturn success(my "
                            "makeBrowserWindowData(front window))"));
    EXPECT_EQ(standard["activeTab"]["tabURL"], "https://c.example/");
    EXPECT_EQ(standard["isPrivate"], false);

    // Private-window lines for the standard family: create the window through the menu, wait, set
    // the front-window variables, then reply with the front window's data.
    std::string privateLines = "activate\nif my __createPrivateWindow() then\n  delay 0.4\n" + frontVarsLine() +
                               "\n  return success(my makeBrowserWindowData(FRONT_WINDOW))\nend if";
    // The process model's window names and menu action are lambdas that capture this browser
    // model, so a menu click opens a real private window in it.
    auto model = bed.browser;
    bed.systemEvents->setProcesses({{"Safari", "com.apple.Safari", true, true, {}, {{"File", {"New Window"}}}}});
    EXPECT_EQ(failureCode(bed.runAction("com.apple.safari", privateLines)), 0);  // no menu item matched
    bed.systemEvents->setProcesses({{"Safari", "com.apple.Safari", true, true, {}, {}}});
    auto noFileMenu = bed.runAction("com.apple.safari", privateLines);
    EXPECT_TRUE(noFileMenu.error.has_value());
    bed.systemEvents->setProcesses(
        {{"Safari", "com.apple.Safari", true, true, {}, {{"Safari", {"About"}}, {"Fichier", {"Nouvelle fenêtre", "", "Nouvelle fenêtre privée"}}}}});
    bed.systemEvents->setWindowNames("Safari", [model] { return model->processWindowNames(); });
    bed.systemEvents->onMenuItem("Safari", "Nouvelle fenêtre privée", [model] { model->openPrivateWindow(); });
    auto privateWindow = successPayload(bed.runAction("com.apple.safari", privateLines));
    EXPECT_EQ(privateWindow["isPrivate"], true);
    // Only the private-window item is clicked, not the plain new-window item that comes first.
    EXPECT_EQ(bed.systemEvents->clickedItems(), std::vector<std::string>{"Nouvelle fenêtre privée"});
}

TEST(Interpreter, ABrowserRefusingJavascriptEndsTheRunWithAnErrorNamingTheSetting) {
    ScriptTestBed bed;
    bed.browser->addWindow({.tabs = {{.title = "A"}}});
    bed.browser->refuseJavascript(true);
    auto completion = bed.runAction("com.google.chrome", "return success(1)");
    ASSERT_TRUE(completion.error.has_value());
    // The error must point at the browser's JavaScript-from-Apple-Events setting, so the message
    // names both parts.
    EXPECT_NE(completion.error->find("JavaScript"), std::string::npos);
    EXPECT_NE(completion.error->find("Apple Events"), std::string::npos);
}

TEST(Interpreter, TheLiveFactoryIsInstalledOnRequestAndHasNoSafari) {
    // Installing with empty options makes the live ScriptHostKey value an InterpreterScriptHost.
    installLiveScriptInterpreter({});
    auto host = ScriptHostKey::liveValue();
    ASSERT_NE(dynamic_cast<InterpreterScriptHost*>(host.get()), nullptr);
    auto completion = static_cast<InterpreterScriptHost&>(*host).runSource(
        "on r()\ntell application id \"com.apple.safari\"\nreturn count of windows\nend tell\nend r", "r", {});
    // The live host has no Safari, so telling it fails with the -1728 lookup message.
    EXPECT_EQ(completion.error, "Can’t get application id \"com.apple.safari\". (-1728)");
}

} // namespace
} // namespace navorel::testing
