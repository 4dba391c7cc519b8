/*
 * Builds the AppleScript a run hands to the host from the shipped template, a browser library, the
 * action's own lines and an optional page script. A Scriptacular owns one Javascript, which wraps
 * the page payload so that its result lands in a window variable with a fresh name. It also owns
 * one Applescript, which splices placeholders and cleans lines to compose the final text. The
 * Applescript reaches its owner only through a weak back-reference that create sets. Without that
 * reference, compose and javascriptExecutionCode answer with the missing-reference text instead of
 * a script.
 */
#include "RunningAppleScript/Scriptacular.h"

#include "Dependencies/DependencyValues.h"
#include "RunningAppleScript/AppleScriptLiteral.h"
#include "RunningAppleScript/ReferenceDateClock.h"
#include "RunningAppleScript/ScriptTexts.h"
#include "ScriptTextSplicing.h"
#include "StringExtensions/StringExtensions.h"
#include "ULID/ULID.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace navorel {

namespace {
constexpr std::string_view missingReference = "Missing Scriptacular reference";
constexpr std::string_view safariIdentifier = "com.apple.safari";
// Matches the "delay 0.2" that is written into each polling round.
constexpr double pollingPause = 0.2;
// 1 January 2001, 00:00:00 UTC, in Unix seconds.
constexpr double referenceDateUnixSeconds = 978307200.0;

// Each call draws a new ULID, so each name built from it differs.
std::string freshULIDText() { return ULID::generate().string(); }

// Success and failure are the script's own handlers, also when a line calls
// them from inside a tell block; an empty success carries an empty list.
constexpr std::array<TextReplacement, 3> returnRewrites{{
    {"return success()", "return my success({})"},
    {"return success(", "return my success("},
    {"return failure(", "return my failure("},
}};

Scriptacular::ArgumentPairs sortedPairs(const Scriptacular::Arguments& args) {
    Scriptacular::ArgumentPairs pairs(args.begin(), args.end());
    // Stable, so pairs with equal keys keep the order in which the arguments iterate.
    std::stable_sort(pairs.begin(), pairs.end(), argumentPairPrecedes);
    return pairs;
}
} // namespace

ReferenceDateClockKey::Value ReferenceDateClockKey::liveValue() {
    return [] {
        // Seconds since the reference date, e.g. a Unix time of 978307260 gives 60.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration<double>(now).count() - referenceDateUnixSeconds;
    };
}

const Scriptacular::Texts& Scriptacular::Texts::shipped() {
    static const Texts texts{navorel::mainScriptTemplate, navorel::safariScriptLibrary,
                             navorel::chromiumScriptLibrary, navorel::pageHelperLibrary};
    return texts;
}

bool argumentPairPrecedes(const Scriptacular::ArgumentPair& first, const Scriptacular::ArgumentPair& second) {
    return first.first < second.first;
}

// The canary, the result variable and the empty-result marker each get their own fresh ULID. The
// marker is what a payload that returns nothing yields, so the polling can tell a successful empty
// return from no result yet (-1).
Scriptacular::Javascript::Javascript(std::string payload)
    : payload(std::move(payload)),
      canaryVarName("__" + freshULIDText()),
      resultVarName("__" + freshULIDText()),
      returnValueOnEmptyReturnButSuccessfulRun("res" + freshULIDText()) {}

std::string Scriptacular::Javascript::wrappedSource(const Texts& texts) const {
    std::string source;
    // The file's value is a list that holds the result once the payload
    // has finished; the browser reads it after the promise callbacks the
    // evaluation queued, so a payload that finishes at once (a click, a
    // submit) answers in that same call, before a navigation it started
    // can replace the page.
    source += "window." + canaryVarName + " = \"alive\";\n";
    source += "(() => {\n";
    source += "const finished = [];\n";
    source += "(async function() {\n";
    source += "  try {\n";
    source += "    " + escaped(texts.pageHelperLibrary, EscapableCharacter::backslashes) + "\n";
    source += "    " + payload + "\n";
    source += "  } catch (error) {\n";
    source += "    return error.toString()\n";
    source += "  }\n";
    source += "})()\n";
    // A promise handed back without await rejects past the catch above; its
    // reason is the result as a thrown error's text is.
    source += "  .catch(error => String(error))\n";
    source += "  .then(res => {\n";
    // Null or undefined becomes the one-item marker list. Anything else is flattened, each string,
    // number or boolean turned to text and every other value to '', e.g. [1, [true, {}]] gives
    // ["1", "true", ""].
    source += "    window." + resultVarName + " = (res === undefined || res === null)\n";
    source += "      ? [\"" + returnValueOnEmptyReturnButSuccessfulRun + "\"]\n";
    source += "      : [res]\n";
    source += "        .flat(Infinity)\n";
    source += "        .map(elem => [\"string\", \"number\", \"boolean\"].includes(typeof elem) ? `${elem}` : '');\n";
    source += "    finished.push(window." + resultVarName + ");\n";
    source += "  });\n";
    source += "return finished;\n";
    source += "})();";
    return source;
}

Scriptacular::Applescript::Applescript(std::string payload)
    : payload(std::move(payload)), mainHandlerName("run" + replacing(freshULIDText(), "[^A-Z]", "")) {}

std::string Scriptacular::Applescript::compose(const ArgumentPairs& argsSorted, const Javascript& javascript,
                                               const Texts& texts, ActionLineOrigins* actionLineOrigins) const {
    const auto owner = scriptacular.lock();
    // Without a live owner the whole answer is that text, not a script.
    if (!owner) return std::string(missingReference);

    std::string argumentKeys;
    // Keys come in sorted order, e.g. keys b and a give "a, b".
    for (const auto& [key, value] : argsSorted) {
        if (!argumentKeys.empty()) argumentKeys += ", ";
        argumentKeys += key;
    }

    const std::string& targetID = owner->targetContext.id();
    // An exact, case-sensitive match; any other target id gets the Chromium library.
    const std::string_view library =
        targetID == safariIdentifier ? texts.safariScriptLibrary : texts.chromiumScriptLibrary;

    // Placeholders and clean-up belong to the text the system composes; the
    // values spliced into it and the texts inside the action's lines (a
    // user's script among them) must reach the host as they are. The system's
    // own texts take their placeholders anywhere, the action's lines only
    // outside their literals, and nothing inserted is searched again.
    const bool hasJavascript = !isBlank(javascript.payload);
    const std::string quotedTarget = appleScriptLiteralContent(targetID);
    // Without a temp file URL the path falls back to unknown.js.
    const std::string path = owner->tempJavascriptURL ? owner->tempJavascriptURL->string() : "unknown.js";
    const std::string quotedPath = appleScriptLiteralContent(path);
    // Rewritten here because, once it is spliced in as a replacement, it is never searched again,
    // so its "return success(" lines would otherwise reach the host unchanged.
    const std::string executionCode = hasJavascript ? rewriteHandlerNameAndReturns(javascriptExecutionCode()) : "";

    const std::string units = pageTextUnits();
    std::vector<TextReplacement> table{
        {"__ARGKEYS__", argumentKeys},
        {"__BROWSER_BUNDLE_ID__", quotedTarget},
        {"__MAIN_RECEIVER_ID__", quotedTarget},
        {"__PAGE_TEXT_UNITS__", units},
    };
    if (hasJavascript) {
        table.push_back({"__JAVASCRIPT_PATH__", quotedPath});
        table.push_back({"__JAVASCRIPT_EXECUTION_CODE__", executionCode});
    }
    table.push_back({"__MAIN_HANDLER_NAME__", mainHandlerName});
    // The rewrites go last and in array order. Since the first match wins, "return success()" must
    // come before "return success(", or the shorter entry would match and leave "return my
    // success()".
    table.insert(table.end(), returnRewrites.begin(), returnRewrites.end());

    const std::vector<bool> payloadLiterals = verbatimBytes(payload);
    // The action's lines are spliced first, outside their literals. The result then becomes the
    // replacement for __APPLESCRIPT__, so nothing in it is replaced twice.
    const std::string actionLines = replacingPlaceholders(payload, table, &payloadLiterals);

    std::string systemText;
    systemText.reserve(texts.mainScriptTemplate.size() + library.size());
    systemText += texts.mainScriptTemplate;
    systemText += library;
    // Added at the front only now, after the action's own pass, so a __APPLESCRIPT__ written in
    // the action's lines stays as it is.
    table.insert(table.begin(), TextReplacement{"__APPLESCRIPT__", actionLines});
    // The system text takes placeholders anywhere, including inside its own quoted texts. Cleaning
    // comes last and recomputes the verbatim mask on the composed text, so the action's literals
    // stay intact.
    const std::string script = cleanedScriptLines(replacingPlaceholders(systemText, table));
    if (actionLineOrigins) {
        // The action's lines follow the lines the text in front of them keeps.
        const std::size_t at = systemText.find("__APPLESCRIPT__");
        const std::string front = at == std::string::npos ? std::string() : std::string(systemText.substr(0, at));
        const std::string keptFront = cleanedScriptLines(replacingPlaceholders(front, table));
        // A kept front with n newlines has n+1 lines, so the action starts at line n+2; e.g. two
        // kept lines give 3. This counts on __APPLESCRIPT__ opening its own line. With no
        // placeholder the front is empty and the start is 1.
        actionLineOrigins->firstLine =
            keptFront.empty() ? 1 : static_cast<std::size_t>(std::ranges::count(keptFront, '\n')) + 2;
        actionLineOrigins->lines.clear();
        // For each kept action line, its number within the action's own lines, as cleaning them
        // alone keeps them.
        cleanedScriptLines(actionLines, &actionLineOrigins->lines);
    }
    return script;
}

std::optional<std::size_t> Scriptacular::Applescript::actionLineOf(std::size_t composedLine,
                                                                   const ArgumentPairs& argsSorted,
                                                                   const Javascript& javascript,
                                                                   const Texts& texts) const {
    ActionLineOrigins origins;
    // Composes the whole script again on every call, only to rebuild the origins.
    compose(argsSorted, javascript, texts, &origins);
    if (composedLine < origins.firstLine || composedLine - origins.firstLine >= origins.lines.size()) return std::nullopt;
    return origins.lines[composedLine - origins.firstLine];
}

std::string Scriptacular::Applescript::rewriteHandlerNameAndReturns(std::string text) const {
    std::vector<TextReplacement> table{{"__MAIN_HANDLER_NAME__", mainHandlerName}};
    table.insert(table.end(), returnRewrites.begin(), returnRewrites.end());
    // Masked so that a "return success(" inside a quoted text stays as it is.
    const std::vector<bool> literals = verbatimBytes(text);
    return replacingPlaceholders(text, table, &literals);
}

std::string Scriptacular::Applescript::javascriptExecutionCode() const {
    const auto owner = scriptacular.lock();
    if (!owner) return std::string(missingReference);
    const std::string& canary = owner->javascript.canaryVarName;
    const std::string& result = owner->javascript.resultVarName;
    // One round more than the number of whole pauses that fit in the timeout, e.g. 5 gives 25 + 1
    // = 26 rounds.
    const auto rounds = static_cast<long long>(std::trunc(jsExecutionTimeout.wrappedValue() / pollingPause)) + 1;

    std::string block;
    // These comment lines, the indentation and the blank lines are removed by cleanedScriptLines
    // once the block is spliced into the script.
    block += "-- Start the page script; one that finished at once has answered (even\n";
    block += "-- when what it did is taking the page elsewhere), else poll for its result\n";
    // A one-item list means the page script finished within that call; anything else falls through
    // to polling.
    block += "set started to my executeJavascriptTempFileInTab(nativeTab)\n";
    block += "if class of started is list then\n";
    block += "    if (count of started) is 1 then\n";
    block += "        return success(item 1 of started)\n";
    block += "    end if\n";
    block += "end if\n";
    block += "repeat " + std::to_string(rounds) + " times\n";
    block += "    -- The mark is gone once the page that ran the script has unloaded\n";
    // The canary reads "alive" while the page that set it is loaded; on a new page the expression
    // gives "undefined".
    block += "    set canary to my executeJavascriptInTab(\"'' + window." + canary + "\", nativeTab)\n";
    block += "    if canary is not \"alive\" then\n";
    block += "        return failure(4)\n";
    block += "    end if\n";
    block += "\n";
    // Reads -1 until the wrapper has stored the result list; the variable is deleted once it has
    // been read.
    block += "    set res to my executeJavascriptInTab(\"window." + result + " || -1\", nativeTab)\n";
    block += "    if res is not -1 then\n";
    block += "        my executeJavascriptInTab(\"delete window." + result + "\", nativeTab)\n";
    block += "        return success(res)\n";
    block += "    end if\n";
    block += "\n";
    block += "    delay 0.2\n";
    block += "end repeat\n";
    block += "-- No result within the wait: say so rather than end as if no browser had answered\n";
    block += "return failure(" + std::to_string(rawValue(AppleScriptRuntimeError::javascriptTimedOut)) + ")\n";
    return block;
}

// Members are built in declaration order. argsSorted reads this->args, the member that already
// holds the moved arguments, not the moved-from parameter.
Scriptacular::Scriptacular(std::string applescriptPayload, Arguments args, std::string javascriptPayload,
                           TargetContext targetContext, bool isStandaloneApplescript)
    : javascript(std::move(javascriptPayload)),
      args(std::move(args)),
      argsSorted(sortedPairs(this->args)),
      applescript(std::move(applescriptPayload)),
      targetContext(std::move(targetContext)),
      isStandaloneApplescript(isStandaloneApplescript),
      runtimeFilesBasename(dependency<ReferenceDateClockKey>()()) {}

std::shared_ptr<Scriptacular> Scriptacular::create(std::string applescriptPayload, Arguments args,
                                                   std::string javascriptPayload, TargetContext targetContext,
                                                   bool isStandaloneApplescript) {
    std::shared_ptr<Scriptacular> runner(new Scriptacular(std::move(applescriptPayload), std::move(args),
                                                          std::move(javascriptPayload), std::move(targetContext),
                                                          isStandaloneApplescript));
    // Sets the weak back-reference that compose and javascriptExecutionCode lock. Before this line
    // they answer with the missing-reference text.
    runner->applescript.scriptacular = runner;
    return runner;
}

} // namespace navorel
