#include "RunningAppleScript/Scriptacular.h"

#include "Dependencies/DependencyValues.h"
#include "RunningAppleScript/AppleScriptLiteral.h"
#include "RunningAppleScript/ReferenceDateClock.h"
#include "RunningAppleScript/ScriptTexts.h"
#include "StringExtensions/StringExtensions.h"
#include "ULID/ULID.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace navorel {

namespace {
constexpr std::string_view missingReference = "Missing Scriptacular reference";
constexpr std::string_view safariIdentifier = "com.apple.safari";
constexpr double pollingPause = 0.2;
// 1 January 2001, 00:00:00 UTC, in Unix seconds.
constexpr double referenceDateUnixSeconds = 978307200.0;

std::string freshULIDText() { return ULID::generate().string(); }

// Spaces and tabs go from both ends of a line; line breaks stay.
std::string_view trimmingWhitespace(std::string_view text) {
    return trimmingCharacters(text, [](char32_t c) {
        return c == 0x09 || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
    });
}

void replaceAll(std::string& text, std::string_view placeholder, std::string_view replacement) {
    std::size_t from = 0;
    while ((from = text.find(placeholder, from)) != std::string::npos) {
        text.replace(from, placeholder.size(), replacement);
        from += replacement.size();
    }
}

// No indentation, no whole-line comments, no blank lines. A trailing comment
// after code stays: only the script compiler knows where a literal ends.
std::string cleanedLines(std::string_view text) {
    std::string result;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmingWhitespace(text.substr(start, end - start));
        if (!line.starts_with("--") && !isBlank(line)) {
            if (!result.empty()) result += '\n';
            result += line;
        }
        start = end + 1;
    }
    return result;
}

Scriptacular::ArgumentPairs sortedPairs(const Scriptacular::Arguments& args) {
    Scriptacular::ArgumentPairs pairs(args.begin(), args.end());
    std::stable_sort(pairs.begin(), pairs.end(), argumentPairPrecedes);
    return argumentTuples(pairs);
}
} // namespace

ReferenceDateClockKey::Value ReferenceDateClockKey::liveValue() {
    return [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration<double>(now).count() - referenceDateUnixSeconds;
    };
}

const Scriptacular::Texts& Scriptacular::Texts::shipped() {
    static const Texts texts{navorel::mainScriptTemplate, navorel::safariScriptLibrary,
                             navorel::chromiumScriptLibrary, navorel::pageHelperLibrary};
    return texts;
}

Scriptacular::ArgumentPairs argumentTuples(const Scriptacular::ArgumentPairs& pairs) { return pairs; }

bool argumentPairPrecedes(const Scriptacular::ArgumentPair& first, const Scriptacular::ArgumentPair& second) {
    return first.first < second.first;
}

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
    source += "  .then(res => {\n";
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
                                               const Texts& texts) const {
    const auto owner = scriptacular.lock();
    if (!owner) return std::string(missingReference);

    std::string argumentKeys;
    for (const auto& [key, value] : argsSorted) {
        if (!argumentKeys.empty()) argumentKeys += ", ";
        argumentKeys += key;
    }

    const std::string& targetID = owner->targetContext.id();
    const std::string_view library =
        targetID == safariIdentifier ? texts.safariScriptLibrary : texts.chromiumScriptLibrary;

    std::string script;
    script.reserve(texts.mainScriptTemplate.size() + library.size() + payload.size());
    script += texts.mainScriptTemplate;
    script += library;

    // Identifiers and paths stand inside string literals of the template and
    // the libraries; they must stay one literal whatever they hold.
    const std::string quotedTarget = appleScriptLiteralContent(targetID);

    replaceAll(script, "__APPLESCRIPT__", payload);
    replaceAll(script, "__ARGKEYS__", argumentKeys);
    replaceAll(script, "__BROWSER_BUNDLE_ID__", quotedTarget);
    replaceAll(script, "__MAIN_RECEIVER_ID__", quotedTarget);
    if (!isBlank(javascript.payload)) {
        const std::string path = owner->tempJavascriptURL ? owner->tempJavascriptURL->string() : "unknown.js";
        replaceAll(script, "__JAVASCRIPT_PATH__", appleScriptLiteralContent(path));
        replaceAll(script, "__JAVASCRIPT_EXECUTION_CODE__", javascriptExecutionCode());
    }
    return cleanedLines(rewriteHandlerNameAndReturns(std::move(script)));
}

std::string Scriptacular::Applescript::rewriteHandlerNameAndReturns(std::string text) const {
    replaceAll(text, "__MAIN_HANDLER_NAME__", mainHandlerName);
    replaceAll(text, "return success()", "return my success({})");
    replaceAll(text, "return success(", "return my success(");
    replaceAll(text, "return failure(", "return my failure(");
    return text;
}

std::string Scriptacular::Applescript::javascriptExecutionCode() const {
    const auto owner = scriptacular.lock();
    if (!owner) return std::string(missingReference);
    const std::string& canary = owner->javascript.canaryVarName;
    const std::string& result = owner->javascript.resultVarName;
    const auto rounds = static_cast<long long>(std::trunc(jsExecutionTimeout.wrappedValue() / pollingPause)) + 1;

    std::string block;
    block += "-- Start the page script; one that finished at once has answered (even\n";
    block += "-- when what it did is taking the page elsewhere), else poll for its result\n";
    block += "set started to my executeJavascriptTempFileInTab(nativeTab)\n";
    block += "if class of started is list then\n";
    block += "    if (count of started) is 1 then\n";
    block += "        return success(item 1 of started)\n";
    block += "    end if\n";
    block += "end if\n";
    block += "repeat " + std::to_string(rounds) + " times\n";
    block += "    -- The mark is gone once the page that ran the script has unloaded\n";
    block += "    set canary to my executeJavascriptInTab(\"'' + window." + canary + "\", nativeTab)\n";
    block += "    if canary is not \"alive\" then\n";
    block += "        return failure(4)\n";
    block += "    end if\n";
    block += "\n";
    block += "    set res to my executeJavascriptInTab(\"window." + result + " || -1\", nativeTab)\n";
    block += "    if res is not -1 then\n";
    block += "        my executeJavascriptInTab(\"delete window." + result + "\", nativeTab)\n";
    block += "        return success(res)\n";
    block += "    end if\n";
    block += "\n";
    block += "    delay 0.2\n";
    block += "end repeat\n";
    return block;
}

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
    runner->applescript.scriptacular = runner;
    return runner;
}

} // namespace navorel
