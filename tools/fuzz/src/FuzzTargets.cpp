#include "FuzzTargets.h"

#include "BoundedJSON/BoundedJSON.h"
#include "BrowserHandling/HTMLToMarkdownConverter.h"
#include "BrowserHandling/RichTextConverter.h"
#include "DevTools/DevToolsMessageText.h"
#include "DiagnosticActions.h"
#include "Intents/ActionRegistry.h"
#include "Intents/IntentValue.h"
#include "Main/ActionService.h"
#include "ScriptInterpreter/ChromiumDictionary.h"
#include "ScriptInterpreter/ScriptApplications.h"
#include "ScriptInterpreter/ScriptClock.h"
#include "ScriptInterpreter/ScriptError.h"
#include "ScriptInterpreter/ScriptEvaluator.h"
#include "ScriptInterpreter/ScriptParser.h"
#include "ScriptInterpreter/ScriptValue.h"
#include "ScriptedBrowserTesting/InMemoryBrowser.h"
#include "Updater/FeedParser.h"
#include "Workspace/DesktopEntry.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace navorel::fuzz {

namespace {

std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

void scriptParser(const std::uint8_t* data, std::size_t size) {
    try {
        parseScript(std::string(textOf(data, size)), &ScriptApplications::knownTerminology);
    } catch (const ScriptError&) {
    }
}

// Runs the script's first handler against a browser that lives in memory:
// one window whose tab shows a page with a selection, so that scripts read
// page texts into their records and replies as the actions do. The page's
// text is past a quarter megabyte, as a large page's is, and so are the
// texts scripts make of it. Browser and page are made afresh for each input:
// no input leaves windows, pages or recorded JavaScript behind for the next,
// and a finding shows again from its input alone. The time limit ends loops
// and still lets a tab's details with that text be written out under the
// sanitizers on a busy machine. The reply is taken over, as the script host
// does, so that texts nothing else holds are moved out.
void scriptEvaluator(const std::uint8_t* data, std::size_t size) {
    static const std::string largePageText = [] {
        std::string text;
        while (text.size() <= (256u << 10)) text += "Text of a large page, caf\u00e9. ";
        return text;
    }();
    auto browser = std::make_shared<InMemoryBrowser>();
    const auto window = browser->addWindow({.tabs = {{.title = "Page", .url = "https://page.example/"}}});
    browser->setPage(browser->window(window)->tabs.front().id,
                     {.selectionText = "chosen words",
                      .selectionHTML = "<p>chosen <b>words</b> &amp; <a href=\"/x\">a link</a></p>",
                      .html = "<html><body><p>chosen <b>words</b></p><p>more text, caf\u00e9</p></body></html>",
                      .text = largePageText});
    ScriptApplications applications;
    for (const auto& member : chromiumBrowserKinds()) {
        applications.add(member.bundleIdentifier, member.name,
                         [browser, name = std::string(member.name)] { return makeChromiumApplication(name, browser); });
    }
    try {
        const ScriptProgram program = parseScript(std::string(textOf(data, size)), &ScriptApplications::knownTerminology);
        if (program.handlers.empty()) return;
        const auto& handler = program.handlers.front();
        ScriptEvaluator evaluator(program, applications, std::make_shared<LiveScriptClock>(),
                                  ScriptRunLimits{.timeLimitSeconds = 0.25});
        ScriptValue reply = evaluator.run(handler.name, std::vector<ScriptValue>(handler.parameters.size(), ""));
        toReplyJSON(std::move(reply));
    } catch (const ScriptError&) {
    }
}

// A request as the application's socket receives it, answered by the
// service over the test actions (which touch no browser).
void actionRequest(const std::uint8_t* data, std::size_t size) {
    static const auto registry = [] {
        auto made = std::make_unique<ActionRegistry>();
        diagnostics::registerDiagnosticActions(*made);
        return made;
    }();
    static ActionService service(*registry, nullptr);
    const auto request = parseBoundedJSON(textOf(data, size));
    if (request.is_discarded() || !request.is_object()) return;
    try {
        service.answer(request).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        // The server answers these with a bad request; not a finding.
    }
}

void convertHTML(std::string_view html) {
    (void)HTMLToMarkdownConverter{std::string(html)}.convert();
    (void)convertHTMLToRTF(html);
}

// Given the input's own bytes, with nothing after them, so that a read past
// the markup's end is a read past the block.
void htmlConversions(const std::uint8_t* data, std::size_t size) { convertHTML(textOf(data, size)); }

// The selection of a large page, made from a small input: its first line
// once (an open element or attribute, say), then the rest repeated until the
// whole is past a megabyte. The parse tree then fills several of the parser's
// one-megabyte chunks, a long text, attribute or run of siblings takes a
// block of its own past a quarter megabyte, and the texts made of it are as
// large as a large page's.
void largeHTMLConversions(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t largeHTMLBytes = 1u << 20;
    const std::string_view input = textOf(data, size);
    const auto lineEnd = input.find('\n');
    const std::string_view head = lineEnd == std::string_view::npos ? std::string_view() : input.substr(0, lineEnd + 1);
    const std::string_view repeated = input.substr(head.size());
    if (repeated.empty()) return;
    std::string html(head);
    while (html.size() <= largeHTMLBytes) html += repeated;
    convertHTML(html);
}

void jsonDecoding(const std::uint8_t* data, std::size_t size) {
    auto json = parseBoundedJSON(textOf(data, size));
    if (json.is_discarded()) return;
    (void)jsonPreview(json);
    (void)IntentValueTraits<std::string>::decode(json);
    (void)IntentValueTraits<std::int64_t>::decode(json);
    (void)IntentValueTraits<double>::decode(json);
    try {
        toReplyJSON(fromJSON(json));
        // A text taken over into the value, as a page's answer is.
        toReplyJSON(fromJSON(std::move(json)));
    } catch (const ScriptError&) {
    }
}

// A message of the browser's debugging connection, read where it arrived
// (its own bytes, nothing after them) as the connection reads it: parsed,
// else parsed again with its broken Unicode replaced, else only its reply's
// id is looked for. A reply's result is then taken out of it into a script
// value, as a page's answer is.
void devToolsMessage(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = textOf(data, size);
    auto message = parsedDevToolsMessage(text);
    if (!message.is_object()) {
        (void)replyIdentifier(text);
        return;
    }
    if (!message.contains("result")) return;
    try {
        toReplyJSON(fromJSON(std::move(message["result"])));
    } catch (const ScriptError&) {
    }
}

void desktopEntry(const std::uint8_t* data, std::size_t size) {
    const auto entry = DesktopEntry::parse(textOf(data, size));
    if (entry && !entry->exec.empty()) (void)execArguments(entry->exec);
}

// The update feed comes from the network; every item's versions are
// compared too, as the updater does when it picks a release.
void updateFeed(const std::uint8_t* data, std::size_t size) {
    const auto feed = parseFeed(textOf(data, size), FeedContext{.installedVersion = "1", .systemVersion = "6.1.0"});
    if (!feed) return;
    for (const auto& item : feed->items) (void)compareFeedVersions(item.versionString, item.displayVersionString);
}

// Kept, so that the multiplication below is not left out as unused.
volatile std::int64_t plantedProduct = 0;

// Not product code: the driver's own check that undefined behaviour is a
// finding. Input starting with "overflow" multiplies past the range of a
// signed 64-bit integer. Built with the sanitizers that is the real thing
// the sanitizer reports; without them it would pass unseen, so the same
// input ends the process as a sanitizer's report would.
void plantedOverflow(const std::uint8_t* data, std::size_t size) {
    if (!textOf(data, size).starts_with("overflow")) return;
    volatile std::int64_t seconds = -62'135'596'800;
    volatile std::int64_t perSecond = 1'000'000'000;
#ifdef NAVOREL_FUZZ
    plantedProduct = seconds * perSecond;
#else
    std::int64_t checked = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(seconds), static_cast<std::int64_t>(perSecond), &checked)) {
        std::fputs("planted-overflow: signed integer overflow\n", stderr);
        std::abort();
    }
    plantedProduct = checked;
#endif
}

} // namespace

const std::vector<FuzzTarget>& fuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
        {"script-parser", scriptParser},     {"script-evaluator", scriptEvaluator}, {"action-request", actionRequest},
        {"html", htmlConversions},           {"html-large", largeHTMLConversions},   {"json", jsonDecoding},
        {"devtools-message", devToolsMessage}, {"desktop-entry", desktopEntry},     {"update-feed", updateFeed},
        {"planted-overflow", plantedOverflow},
    };
    return targets;
}

} // namespace navorel::fuzz
