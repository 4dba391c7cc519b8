/*
 * Runs the page helper library inside a real Chromium tab, driven over the DevTools protocol, and
 * checks what its functions do to a served fixture page. One browser, connection and page server
 * are made per suite and kept in static members. Each test opens its tab on first use and closes
 * it in TearDown, and each case reloads the fixture page in that tab before it runs. The page head
 * installs recorders ahead of the body, so form submissions and script-dispatched change events
 * land in window arrays that cases read back. Cases send the library plus their own code through
 * runWithLibrary, which evaluates it as an awaited async function and returns its JSON value.
 */
#include "RunningAppleScript/ScriptTexts.h"

#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "DevTools/DevToolsConnection.h"
#include "support/ScriptTextLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

// Every case loads the page afresh, so that no case sees another's changes.
constexpr std::string_view fixtureBody = R"HTML(
<form id="readForm">
  <input type="checkbox" name="news" id="news">
  <input type="radio" name="size" value="s"><input type="radio" name="size" value="m">
  <input type="text" name="city" value="Lisbon">
  <input type="text" name="C:\dir" value="backslash name">
  <input type="text" name="trailing\" value="trailing backslash name">
  <input type="radio" name='say"hi' value="q1"><input type="radio" name='say"hi' value="q2" checked>
</form>
<form id="checkForm">
  <input type="checkbox" id="c1"><input type="checkbox" id="c2" checked><input type="checkbox" id="c3" checked>
  <input type="checkbox" id="c4" checked><input type="checkbox" id="c5">
</form>
<form id="setForm">
  <input type="text" name="json" value="old">
  <select name="multi" multiple><option value="a">A</option><option value="b">B</option><option value="c" selected>C</option></select>
  <select name="single"><option value="1">1</option><option value="3">3</option></select>
  <input type="radio" name="pick" value="x"><input type="radio" name="pick" value="y">
  <input type="file" name="upload">
  <textarea name="notes">before</textarea>
</form>
<form id="manyForm">
  <input type="text" name="second" value="">
</form>
<input type="text" id="focusMe">
<button id="pressMe" onclick="this.dataset.pressed = 'yes'">Press</button>
<a href="#next1" id="next1">  Next page  </a>
<a href="#next2" id="next2"> Next </a>
<div id="hiddenOne" hidden>hidden</div>
<svg><circle id="svgOne" r="1"></circle></svg>
<div id="visibleOne">here</div>
<img alt="pixel" width="10" height="20" src="data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7">
<img alt="unrendered" width="7" height="8" style="display: none" src="data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7">
<div id="selection">Read <a href="/docs">the docs</a> and <a href="docs">more docs</a> <img src="/logo.png" alt="logo" width="10" height="20"></div>
)HTML";

// Page code that every case may use: the library's submissions and the
// change events it dispatches are recorded instead of leaving the page.
constexpr std::string_view recorders = R"JS(
window.submitted = [];
HTMLFormElement.prototype.submit = function() { window.submitted.push(this.id); };
window.changes = [];
document.addEventListener("change", event => { if (!event.isTrusted) window.changes.push(event.target.name); }, true);
)JS";

// Suite-wide objects live in raw static pointers, set in SetUpTestSuite and deleted in
// TearDownTestSuite. Per-test tab state (target, session, load count) lives in members, and gtest
// builds a fresh fixture object for each test, so each test has its own tab that its cases share.
class PageHelperLibraryInChromium : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = TestBrowser::start();
        ASSERT_TRUE(started) << started.error();
        // Takes ownership of the started browser into the static pointer, so it lives until
        // TearDownTestSuite deletes it.
        browser = std::move(*started).release();
        auto connected = browser->connect();
        ASSERT_TRUE(connected) << connected.error().message;
        // The shared connection is held on the heap behind a pointer so that its end, like the
        // browser's, happens explicitly in TearDownTestSuite.
        connection = new std::shared_ptr<DevToolsConnection>(*connected);
        server = new TestPageServer();
        // The recorders go into the head so they run before the body and before any case's code
        // calls the library.
        server->setPage("/form", {"<!doctype html><html><head><meta charset=\"utf-8\"><script>" +
                                  std::string(recorders) + "</script></head><body>" + std::string(fixtureBody) +
                                  "</body></html>"});
    }

    // Deletes in the reverse order of creation, so the connection goes before the browser it talks
    // to, then resets each pointer to null.
    static void TearDownTestSuite() {
        delete server;
        delete connection;
        delete browser;
        server = nullptr;
        connection = nullptr;
        browser = nullptr;
    }

    // A failed ASSERT in SetUpTestSuite returns before connection is set; this check then fails
    // each test at its start instead of letting it dereference null.
    void SetUp() override { ASSERT_NE(connection, nullptr); }

    void TearDown() override {
        // Only a test that called openFixturePage has a target; the rest send nothing here.
        if (!targetId_.empty()) (*connection)->call("Target.closeTarget", {{"targetId", targetId_}});
    }

    // Loads the fixture page afresh, as an action finds it: loaded. One tab
    // serves every case of a test; opening tabs is what costs time.
    void openFixturePage() {
        // Shorthand for the suite's connection; every protocol call below goes through it.
        auto& c = **connection;
        // The tab is created and attached only on the first load of a test. Flattened attachment
        // yields the session id that routes every later call to this tab, and Page.enable must
        // come first or the tab sends no Page.loadEventFired.
        if (targetId_.empty()) {
            auto created = c.call("Target.createTarget", {{"url", "about:blank"}});
            ASSERT_TRUE(created) << created.error().message;
            targetId_ = (*created)["targetId"];
            auto attached = c.call("Target.attachToTarget", {{"targetId", targetId_}, {"flatten", true}});
            ASSERT_TRUE(attached) << attached.error().message;
            session_ = (*attached)["sessionId"];
            ASSERT_TRUE(c.call("Page.enable", {}, session_));
        }
        // The flag is shared and atomic because the handler may set it from elsewhere while this
        // thread polls it.
        auto loaded = std::make_shared<std::atomic_bool>(false);
        // Registered before navigating so the load event cannot come before anyone listens; the
        // session is captured by value so events from other tabs are ignored.
        const auto token = c.addEventHandler([loaded, session = session_](const std::string& method, const json&,
                                                                            const std::string& sessionId) {
            if (method == "Page.loadEventFired" && sessionId == session) *loaded = true;
        });
        // A new query on each load, /form?load=1, then /form?load=2, makes every navigation a
        // fresh load of a different URL.
        const auto url = server->url("/form?load=" + std::to_string(++loads_));
        ASSERT_TRUE(c.call("Page.navigate", {{"url", url}}, session_));
        // Generous: a loaded machine can take long to load even a tiny page.
        for (int i = 0; i < 3000 && !*loaded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The handler is removed whether or not the load arrived; at most 3000 sleeps of 10 ms,
        // about 30 seconds, pass before the assert below fails.
        c.removeEventHandler(token);
        ASSERT_TRUE(*loaded) << "the fixture page did not load";
    }

    // Runs code after the library inside an asynchronous function, as a tab
    // run does, and answers what it returns (or the text of what it throws).
    json runWithLibrary(const std::string& code) {
        // Puts library and code in a try block inside an async function expression called at once,
        // so the code may await and return. A thrown error becomes the text "threw " plus its
        // message, which cases compare like any answer, as in the unknown-strategy case. The
        // library goes in with its backslashes doubled, the form a tab run carries.
        const auto source = "(async function() {\n  try {\n    " + withDoubledBackslashes(pageHelperLibrary) +
                            "\n    " + code + "\n  } catch (error) {\n    return 'threw ' + error.toString()\n  }\n})()";
        return evaluate(source);
    }

    json evaluate(const std::string& expression) {
        // awaitPromise makes the answer the async function's settled value; returnByValue sends it
        // as JSON rather than as an object handle.
        auto answer = (*connection)->call(
            "Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
            session_);
        // Protocol failures and uncaught exceptions come back as strings, so a mismatch shows them
        // in the failure message instead of stopping the test.
        if (!answer) return "no answer: " + answer.error().message;
        if (answer->contains("exceptionDetails")) return "exception: " + (*answer)["exceptionDetails"].dump();
        // A result with no value, such as undefined, becomes JSON null.
        return (*answer)["result"].value("value", json());
    }

    static TestBrowser* browser;
    static std::shared_ptr<DevToolsConnection>* connection;
    static TestPageServer* server;

private:
    // Empty until openFixturePage creates this test's tab; TearDown closes the tab only if it is
    // set.
    std::string targetId_;
    std::string session_;
    // Counts navigations in this test and feeds the query that makes each load's URL distinct.
    int loads_ = 0;
};

TestBrowser* PageHelperLibraryInChromium::browser = nullptr;
std::shared_ptr<DevToolsConnection>* PageHelperLibraryInChromium::connection = nullptr;
TestPageServer* PageHelperLibraryInChromium::server = nullptr;

// Page code paired with its expected answer written as JSON text, parsed before comparing.
struct PageCase {
    std::string code;
    std::string expected;
};

}  // namespace

// Reading a checkbox gives "unchecked"; an unchecked radio group or a missing name gives "". For
// checkboxes, "Yes" and "ON" set checked and "no", "0" and "" clear it, and each call answers
// true. An object is written as its JSON text. A nested array selects a and b and clears c. A
// radio value with no match, or a file input, answers false.
TEST_F(PageHelperLibraryInChromium, ReadsAndSetsFormFieldsOfEveryKind) {
    for (const auto& [code, expected] : std::vector<PageCase>{
             {R"(return [getFormFieldValue("news", "elementIDAttribute"), getFormFieldValue("size", "elementNameAttribute"),
                         getFormFieldValue("city", "elementNameAttribute"), getFormFieldValue("nowhere", "elementNameAttribute")])",
              R"(["unchecked", "", "Lisbon", ""])"},
             // Names with a double quote or a backslash are looked up as written.
             {R"(return [getFormFieldValue('say"hi', "elementNameAttribute"), getFormFieldValue("C:\\dir", "elementNameAttribute"),
                         getFormFieldValue("trailing\\", "elementNameAttribute")])",
              R"(["q2", "backslash name", "trailing backslash name"])"},
             {R"(const answers = ["Yes", "no", "0", "", "ON"].map((value, i) => setFormFieldValue(`c${i + 1}`, "elementIDAttribute", value));
                 return [answers, [1, 2, 3, 4, 5].map(i => document.getElementById(`c${i}`).checked)];)",
              R"([[true, true, true, true, true], [true, false, false, false, true]])"},
             {R"(return [setFormFieldValue("json", "elementNameAttribute", {x: 1}), document.querySelector("[name=json]").value];)",
              R"([true, "{\"x\":1}"])"},
             {R"(return [setFormFieldValue("multi", "elementNameAttribute", ["a", ["b"]]),
                         Array.from(document.querySelectorAll("[name=multi] option"), option => option.selected),
                         setFormFieldValue("single", "elementNameAttribute", 3), document.querySelector("[name=single]").value];)",
              R"([true, [true, true, false], true, "3"])"},
             {R"(return [setFormFieldValue("pick", "elementNameAttribute", "y"), document.querySelector("[name=pick][value=y]").checked,
                         setFormFieldValue("pick", "elementNameAttribute", "z"), setFormFieldValue("upload", "elementNameAttribute", "x")];)",
              R"([true, true, false, false])"},
             {R"(return [setFormFieldValue("notes", "elementNameAttribute", "after", true, false),
                         document.querySelector("[name=notes]").value, changes, submitted];)",
              R"([true, "after", ["notes"], []])"},
             {R"(return [setFormFieldValue("notes", "elementNameAttribute", "after"), changes, submitted];)",
              R"([true, [], []])"},
             {R"(const answer = setFormFields({first: "1", second: "2"}, "elementNameAttribute", true, true);
                 return [answer, document.querySelector("[name=second]").value, changes, submitted];)",
              R"([false, "2", ["second"], ["manyForm"]])"},
             {R"(return [setFormFields({}, "elementNameAttribute", true, true), submitted];)", R"([true, []])"},
             {R"(return cssSelectorFor("x", "elementClassAttribute");)", R"("threw Error: Invalid target strategy")"}}) {
        // The reload gives every case empty changes and submitted arrays. Arguments true, false
        // dispatch change but do not submit, and leaving them out does neither. setFormFields with
        // a name absent from the page answers false, yet still sets, dispatches change on and
        // submits the form of the field it finds. An empty object answers true and submits
        // nothing.
        openFixturePage();
        // The code is streamed with a failure so the message names the case.
        EXPECT_EQ(runWithLibrary(code), json::parse(expected)) << code;
    }
}

// Focus, click and scroll answer false for an absent element. clickLinkLabelled("  Next ") clicks
// the first link, "Next page". With true, it clicks only the link whose text, less surrounding
// spaces, is exactly Next. Matching is case-sensitive, so "next" clicks nothing. preventDefault
// keeps the hash links from navigating, and splice(0) empties the record between calls.
TEST_F(PageHelperLibraryInChromium, FocusesClicksScrollsAndListsOnlyWhatIsThere) {
    for (const auto& [code, expected] : std::vector<PageCase>{
             {R"(return [focusFormField("focusMe", "elementIDAttribute"), document.activeElement.id,
                         focusFormField("missing", "elementIDAttribute")];)",
              R"([true, "focusMe", false])"},
             {R"(return [clickPageElement("#pressMe"), document.getElementById("pressMe").dataset.pressed || "",
                         clickPageElement("#missing"), scrollToPageElement("#visibleOne"), scrollToPageElement("#missing")];)",
              R"([true, "yes", false, true, false])"},
             {R"(const clicked = [];
                 for (const link of document.querySelectorAll("a[href^='#']")) {
                   link.addEventListener("click", event => { clicked.push(link.id); event.preventDefault(); });
                 }
                 return [clickLinkLabelled("  Next "), clicked.splice(0), clickLinkLabelled("Next", true), clicked.splice(0),
                         clickLinkLabelled("next"), clicked.splice(0)];)",
              R"([true, ["next1"], true, ["next2"], false, []])"},
             {R"(return [getAllLinks().find(link => link.url.endsWith("#next1")).text,
                         getAllImages().filter(image => image.alt !== "logo").map(image => [image.alt, image.width, image.height])];)",
              R"(["Next page", [["pixel", 10, 20], ["unrendered", 7, 8]]])"}}) {
        // getAllLinks gives link text without surrounding spaces. getAllImages lists a
        // display:none image with its attribute width and height, 7 and 8. The logo image is left
        // out of the comparison.
        openFixturePage();
        EXPECT_EQ(runWithLibrary(code), json::parse(expected)) << code;
    }
}

// A timeout of 0 checks once. An element with the hidden attribute and an SVG element both count
// as absent. The paragraph inserted after 300 ms is found within the timeout of 2.
TEST_F(PageHelperLibraryInChromium, WaitsOnlyForVisibleHtmlElements) {
    openFixturePage();
    EXPECT_EQ(runWithLibrary(R"(
        setTimeout(() => document.body.insertAdjacentHTML("beforeend", "<p id='late'>late</p>"), 300);
        return [await waitForPageElement("#visibleOne", 0), await waitForPageElement("#hiddenOne", 0),
                await waitForPageElement("#svgOne", 0), await waitForPageElement("#nothing", 0),
                await waitForPageElement("#late", 2)];)"),
              json::parse("[true, false, false, false, true]"));
}

// With no selection the answer is the empty string. A root-relative href "/docs" and src
// "/logo.png" gain the test server's address, while the relative "docs" stays as written.
TEST_F(PageHelperLibraryInChromium, SelectionHtmlMakesRootRelativeAddressesAbsoluteLikeTheDetailedTabRecord) {
    openFixturePage();
    EXPECT_EQ(runWithLibrary("window.getSelection().removeAllRanges(); return getSelectionAsHTML();"), "");

    const auto selected = runWithLibrary(R"(
        const range = document.createRange();
        range.selectNodeContents(document.getElementById("selection"));
        window.getSelection().removeAllRanges();
        window.getSelection().addRange(range);
        return getSelectionAsHTML();)");
    ASSERT_TRUE(selected.is_string()) << selected;
    const auto html = selected.get<std::string>();
    EXPECT_NE(html.find("<a href=\"" + server->url("/docs") + "\">the docs</a>"), std::string::npos) << html;
    EXPECT_NE(html.find(R"(<a href="docs">more docs</a>)"), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"" + server->url("/logo.png") + "\""), std::string::npos) << html;

    std::string selectionLine;
    // The main script's detailed tab handler must run the same selection code. Its
    // pageSelectionHTML line carries JavaScript after executeJavascriptInTab(, which is evaluated
    // alone in the page with the selection still in place and must give the same HTML.
    for (const auto& line : handlerBody(mainScriptTemplate, "makeDetailedBrowserTabDataForID")) {
        if (line.starts_with("set pageSelectionHTML of browserTabData to ")) selectionLine = line;
    }
    ASSERT_FALSE(selectionLine.empty());
    EXPECT_EQ(evaluate(appleScriptStringAfter(selectionLine, "executeJavascriptInTab(")), selected);
}
