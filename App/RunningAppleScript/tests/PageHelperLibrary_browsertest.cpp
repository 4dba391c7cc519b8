#include "RunningAppleScript/ScriptTexts.h"

#include "support/ScriptTextLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

const std::filesystem::path chromiumBinary = "/usr/lib/chromium/chromium";

// Every case works on its own elements, so that one case's changes cannot
// make another pass.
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
<pre id="results"></pre>
)HTML";

// The cases, run in order inside the asynchronous wrapper that every tab run
// has, once the page has loaded as it has when an action runs. Each stores its answers in `out`; a throwing case stores its error.
constexpr std::string_view cases = R"JS(
const out = {};
const submitted = [];
HTMLFormElement.prototype.submit = function() { submitted.push(this.id); };
const changes = [];
// Only the events the library dispatches; the browser's own follow focus.
document.addEventListener("change", event => { if (!event.isTrusted) changes.push(event.target.name); }, true);
const run = async (name, body) => {
  try { out[name] = await body(); } catch (error) { out[name] = "threw " + error; }
};

await run("read", () => [
  getFormFieldValue("news", "elementIDAttribute"),
  getFormFieldValue("size", "elementNameAttribute"),
  getFormFieldValue("city", "elementNameAttribute"),
  getFormFieldValue("nowhere", "elementNameAttribute"),
  getFormFieldValue("say\"hi", "elementNameAttribute"),
  getFormFieldValue("C:\\dir", "elementNameAttribute"),
  getFormFieldValue("trailing\\", "elementNameAttribute"),
]);
await run("checkbox", () => {
  const answers = ["Yes", "no", "0", "", "ON"].map((value, i) => setFormFieldValue(`c${i + 1}`, "elementIDAttribute", value));
  return [answers, [1, 2, 3, 4, 5].map(i => document.getElementById(`c${i}`).checked)];
});
await run("objectValue", () => [
  setFormFieldValue("json", "elementNameAttribute", {x: 1}),
  document.querySelector("[name=json]").value,
]);
await run("multiSelect", () => [
  setFormFieldValue("multi", "elementNameAttribute", ["a", ["b"]]),
  Array.from(document.querySelectorAll("[name=multi] option"), option => option.selected),
  setFormFieldValue("single", "elementNameAttribute", 3),
  document.querySelector("[name=single]").value,
]);
await run("radioAndFile", () => [
  setFormFieldValue("pick", "elementNameAttribute", "y"),
  document.querySelector("[name=pick][value=y]").checked,
  setFormFieldValue("pick", "elementNameAttribute", "z"),
  setFormFieldValue("upload", "elementNameAttribute", "/etc/passwd"),
]);
await run("textareaWithChange", () => [
  setFormFieldValue("notes", "elementNameAttribute", "after", true, false),
  document.querySelector("[name=notes]").value,
  changes.slice(),
  submitted.slice(),
]);
await run("setFormFields", () => {
  changes.length = 0;
  submitted.length = 0;
  const answer = setFormFields({first: "1", second: "2"}, "elementNameAttribute", true, true);
  const seen = [answer, document.querySelector("[name=second]").value, changes.slice(), submitted.slice()];
  submitted.length = 0;
  return [...seen, setFormFields({}, "elementNameAttribute", true, true), submitted.length];
});
await run("focusAndClick", () => [
  focusFormField("focusMe", "elementIDAttribute"),
  document.activeElement.id,
  focusFormField("missing", "elementIDAttribute"),
  clickPageElement("#pressMe"),
  document.getElementById("pressMe").dataset.pressed || "",
  clickPageElement("#missing"),
  scrollToPageElement("#visibleOne"),
  scrollToPageElement("#missing"),
]);
await run("clickLinkLabelled", () => {
  const clicked = [];
  for (const link of document.querySelectorAll("a[href^='#']")) {
    link.addEventListener("click", event => { clicked.push(link.id); event.preventDefault(); });
  }
  return [
    clickLinkLabelled("  Next "), clicked.splice(0),
    clickLinkLabelled("Next", true), clicked.splice(0),
    clickLinkLabelled("next"), clicked.splice(0),
  ];
});
await run("linksAndImages", () => [
  getAllLinks().find(link => link.url.endsWith("#next1")),
  getAllImages().filter(image => image.alt !== "logo").map(image => [image.alt, image.width, image.height]),
]);
await run("waitForPageElement", async () => {
  setTimeout(() => document.body.insertAdjacentHTML("beforeend", "<p id='late'>late</p>"), 300);
  return [
    await waitForPageElement("#visibleOne", 0),
    await waitForPageElement("#hiddenOne", 0),
    await waitForPageElement("#svgOne", 0),
    await waitForPageElement("#nothing", 0),
    await waitForPageElement("#late", 2),
  ];
});
await run("selection", () => {
  const selection = window.getSelection();
  selection.removeAllRanges();
  const empty = getSelectionAsHTML();
  const range = document.createRange();
  range.selectNodeContents(document.getElementById("selection"));
  selection.addRange(range);
  return [empty, getSelectionAsHTML(), eval(TEMPLATE_SELECTION_EXPRESSION)];
});
)JS";

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Loads the page in a private headless Chromium and answers the DOM it holds
// once the page's timers have run.
std::string dumpedDom(const std::filesystem::path& folder, const std::filesystem::path& page) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return {};
    const auto parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        dup2(output[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        const std::string userData = "--user-data-dir=" + (folder / "profile").string();
        const std::string url = "file://" + page.string();
        std::vector<const char*> args{chromiumBinary.c_str(), "--headless=new", "--no-sandbox", "--disable-gpu",
                                      "--disable-quic", "--no-first-run", "--disable-background-networking",
                                      "--disable-component-update", "--disable-sync", "--log-level=3",
                                      userData.c_str(), "--virtual-time-budget=10000", "--dump-dom", url.c_str(),
                                      nullptr};
        execv(args[0], const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(output[1]);
    std::string dom;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd readable{output[0], POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
        const auto count = read(output[0], buffer, sizeof buffer);
        if (count <= 0) break;
        dom.append(buffer, static_cast<std::size_t>(count));
    }
    close(output[0]);
    if (child > 0) {
        kill(-child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return dom;
}

class PageHelperLibraryInChromium : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(chromiumBinary)) return;
        char pattern[] = "/tmp/navorel-pagelib-XXXXXX";
        if (!mkdtemp(pattern)) return;
        const std::filesystem::path folder = pattern;

        const auto selectionLine = [] {
            for (const auto& line : handlerBody(mainScriptTemplate, "makeDetailedBrowserTabDataForID")) {
                if (line.starts_with("set pageSelectionHTML of browserTabData to ")) return line;
            }
            return std::string();
        }();
        const auto selectionExpression = appleScriptStringAfter(selectionLine, "executeJavascriptInTab(");

        std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>";
        page += fixtureBody;
        page += "<script>\nconst TEMPLATE_SELECTION_EXPRESSION = " + json(selectionExpression).dump() + ";\n";
        page += "window.addEventListener('load', () => (async function() {\n  try {\n    " + withDoubledBackslashes(pageHelperLibrary) + "\n";
        page += cases;
        page += "\n    return out;\n  } catch (error) {\n    return {failed: error.toString()};\n  }\n})()\n";
        page += "  .then(res => { document.getElementById('results').textContent = "
                "encodeURIComponent(JSON.stringify(res)); }));\n</script></body></html>\n";
        const auto pagePath = folder / "page.html";
        std::ofstream(pagePath) << page;

        const auto dom = dumpedDom(folder, pagePath);
        std::filesystem::remove_all(folder);
        const std::string open = "<pre id=\"results\">";
        const auto start = dom.find(open);
        const auto end = dom.find("</pre>", start);
        if (start == std::string::npos || end == std::string::npos) return;
        results() = json::parse(percentDecoded(dom.substr(start + open.size(), end - start - open.size())), nullptr,
                                false);
    }

    void SetUp() override {
        if (!std::filesystem::exists(chromiumBinary)) GTEST_SKIP() << "no Chromium at " << chromiumBinary;
        ASSERT_TRUE(results().is_object()) << "the page reported nothing";
        ASSERT_FALSE(results().contains("failed")) << results()["failed"];
    }

    static json& results() {
        static json value;
        return value;
    }

    static const json& outcome(const std::string& name) { return results()[name]; }
};

}  // namespace

TEST_F(PageHelperLibraryInChromium, ReadsAndSetsFormFieldsOfEveryKind) {
    struct Case {
        std::string name;
        std::string expected;
    };
    for (const auto& [name, expected] : std::vector<Case>{
             {"read", R"(["unchecked", "", "Lisbon", "", "q2", "backslash name", "trailing backslash name"])"},
             {"checkbox", R"([[true, true, true, true, true], [true, false, false, false, true]])"},
             {"objectValue", R"([true, "{\"x\":1}"])"},
             {"multiSelect", R"([true, [true, true, false], true, "3"])"},
             {"radioAndFile", R"([true, true, false, false])"},
             {"textareaWithChange", R"([true, "after", ["notes"], []])"},
             {"setFormFields", R"([false, "2", ["second"], ["manyForm"], true, 0])"}}) {
        EXPECT_EQ(outcome(name), json::parse(expected)) << name;
    }
}

TEST_F(PageHelperLibraryInChromium, FocusesClicksAndScrollsOnlyWhatIsThere) {
    EXPECT_EQ(outcome("focusAndClick"), json::parse(R"([true, "focusMe", false, true, "yes", false, true, false])"));
    EXPECT_EQ(outcome("clickLinkLabelled"), json::parse(R"([true, ["next1"], true, ["next2"], false, []])"));
    const auto& listed = outcome("linksAndImages");
    EXPECT_EQ(listed[0]["text"], "Next page");
    EXPECT_TRUE(listed[0]["url"].is_string() && listed[0]["url"].get<std::string>().starts_with("file://")) << listed;
    EXPECT_EQ(listed[1], json::parse(R"([["pixel", 10, 20], ["unrendered", 7, 8]])"));
}

TEST_F(PageHelperLibraryInChromium, WaitsOnlyForVisibleHtmlElements) {
    EXPECT_EQ(outcome("waitForPageElement"), json::parse(R"([true, false, false, false, true])"));
}

TEST_F(PageHelperLibraryInChromium, SelectionHtmlMakesRootRelativeAddressesAbsoluteLikeTheDetailedTabRecord) {
    const auto& answer = outcome("selection");
    ASSERT_TRUE(answer.is_array() && answer.size() == 3 && answer[1].is_string()) << answer;
    EXPECT_EQ(answer[0], "");
    const auto html = answer[1].get<std::string>();
    EXPECT_NE(html.find(R"(<a href="file:///docs">the docs</a>)"), std::string::npos) << html;
    EXPECT_NE(html.find(R"(<a href="docs">more docs</a>)"), std::string::npos) << html;
    EXPECT_NE(html.find(R"(src="file:///logo.png")"), std::string::npos) << html;
    EXPECT_EQ(answer[2], answer[1]);
}
