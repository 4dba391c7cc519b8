/*
 * Works out which installed supported browser is in front by running an AppleScript built here.
 * The script lowercases the frontmost process's bundle identifier and returns it when it is in the
 * installed list. Otherwise it hides that process for a moment, reads the identifier of the
 * process that comes forward, then shows the hidden one again. detectFrontmostBrowser maps the
 * reply to an installed browser and reports anything else as no browser in front, except a missing
 * display.
 */
#include "RunningAppleScript/FrontmostBrowserDetection.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "RunningAppleScript/AppleScriptLiteral.h"
#include "RunningAppleScript/Scriptacular.h"

namespace navorel {

namespace {
// Example: ids a.b and c.d give {"a.b", "c.d"}, while an empty set gives {}, which no identifier
// is in.
std::string browserList(const TargetContextSet& browsers) {
    std::string list;
    for (const auto& browser : browsers) {
        if (!list.empty()) list += ", ";
        list += "\"" + appleScriptLiteralContent(browser.id()) + "\"";
    }
    return "{" + list + "}";
}
} // namespace

std::string frontmostBrowserDetectionScript() { return frontmostBrowserDetectionScript(installedSupportedBrowsers()); }

std::string frontmostBrowserDetectionScript(const TargetContextSet& installedBrowsers) {
    std::string script;
    script += "use AppleScript version \"2.4\"\n";
    script += "use scripting additions\n";
    script += "use framework \"Foundation\"\n";
    script += "property NSString : a reference to current application's NSString\n";
    script += "on __MAIN_HANDLER_NAME__()\n";
    script += "    tell application \"System Events\"\n";
    script += "        set frontProcess to first application process whose frontmost is true\n";
    script += "        set frontProcessBundleID to bundle identifier of frontProcess\n";
    // The identifier is lowercased because the reply is looked up by exact comparison against the
    // installed ids.
    script += "        set frontProcessBundleID to ((NSString's stringWithString:frontProcessBundleID)'s "
              "lowercaseString()) as text\n";
    script += "        tell frontProcess\n";
    script += "            if frontProcessBundleID is in " + browserList(installedBrowsers) + " then\n";
    script += "                return {true, \"\", \"\\\"\" & frontProcessBundleID & \"\\\"\"}\n";
    script += "            end\n";
    script += "        end tell\n";
    script += "        -- Not a browser: the application behind it comes forward while it hides\n";
    // The short delays give the switch time to happen before the next process is read and before
    // the hidden one is restored.
    script += "        set visible of frontProcess to false\n";
    script += "        delay 0.1\n";
    script += "        set newfrontProcess to first application process whose frontmost is true\n";
    script += "        set newfrontProcessBundleID to bundle identifier of newfrontProcess\n";
    script += "        set newfrontProcessBundleID to ((NSString's stringWithString:newfrontProcessBundleID)'s "
              "lowercaseString()) as text\n";
    script += "        delay 0.1\n";
    script += "        set visible of frontProcess to true\n";
    script += "        activate frontProcess\n";
    // This identifier is returned whether or not it names a browser, and the C++ side decides.
    script += "        return {true, \"\", \"\\\"\" & newfrontProcessBundleID & \"\\\"\"}\n";
    script += "    end tell\n";
    script += "end\n";
    return script;
}

std::expected<TargetContext, ScriptRunError> detectFrontmostBrowser() {
    auto runner = Scriptacular::create(frontmostBrowserDetectionScript(), {}, "", TargetContext::focussed(), true);
    const auto answer = runner->runReturningString();
    if (answer) {
        // An identifier that is not an installed supported browser falls through to
        // frontAppIsNotABrowser, as does any run error other than a missing display.
        if (auto browser = installedSupportedBrowser(*answer)) return std::move(*browser);
    } else if (const auto* host = answer.error().as<ScriptHostError>();
               host && host->description.find("There is no display") != std::string::npos) {
        // Nothing can be in front: saying the front application is no
        // browser would send the person looking for the wrong fault.
        return std::unexpected(answer.error());
    }
    return std::unexpected(AppleScriptRuntimeError::frontAppIsNotABrowser);
}

} // namespace navorel
