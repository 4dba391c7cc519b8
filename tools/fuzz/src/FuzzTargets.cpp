#include "FuzzTargets.h"

#include "BoundedJSON/BoundedJSON.h"
#include "BrowserHandling/HTMLToMarkdownConverter.h"
#include "BrowserHandling/RichTextConverter.h"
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

// Runs the script's first handler against a browser that lives in memory,
// with a short time limit so that loops end.
void scriptEvaluator(const std::uint8_t* data, std::size_t size) {
    static const auto applications = [] {
        auto made = std::make_shared<ScriptApplications>();
        auto browser = std::make_shared<InMemoryBrowser>();
        for (const auto& member : chromiumBrowserKinds()) {
            made->add(member.bundleIdentifier, member.name,
                      [browser, name = std::string(member.name)] { return makeChromiumApplication(name, browser); });
        }
        return made;
    }();
    try {
        const ScriptProgram program = parseScript(std::string(textOf(data, size)), &ScriptApplications::knownTerminology);
        if (program.handlers.empty()) return;
        const auto& handler = program.handlers.front();
        ScriptEvaluator evaluator(program, *applications, std::make_shared<LiveScriptClock>(),
                                  ScriptRunLimits{.timeLimitSeconds = 0.05});
        const ScriptValue reply = evaluator.run(handler.name, std::vector<ScriptValue>(handler.parameters.size(), ""));
        toReplyJSON(reply);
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

void htmlConversions(const std::uint8_t* data, std::size_t size) {
    const std::string html(textOf(data, size));
    (void)HTMLToMarkdownConverter{html}.convert();
    (void)convertHTMLToRTF(html);
}

void jsonDecoding(const std::uint8_t* data, std::size_t size) {
    const auto json = parseBoundedJSON(textOf(data, size));
    if (json.is_discarded()) return;
    (void)jsonPreview(json);
    (void)IntentValueTraits<std::string>::decode(json);
    (void)IntentValueTraits<std::int64_t>::decode(json);
    (void)IntentValueTraits<double>::decode(json);
    try {
        toReplyJSON(fromJSON(json));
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
        {"html", htmlConversions},           {"json", jsonDecoding},                 {"desktop-entry", desktopEntry},
        {"update-feed", updateFeed},         {"planted-overflow", plantedOverflow},
    };
    return targets;
}

} // namespace navorel::fuzz
