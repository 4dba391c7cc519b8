/*
 * Gives each ScriptacularError case its case name, numeric code and localized message. A
 * function-local static table of eleven entries is built once on first use and is indexed directly
 * by the enumerator's numeric value, so entryOf, errorCaseName and errorDescription all read the
 * same row. errorDescription asks the localization layer for the key
 * "error.ScriptacularError.<caseName>", passing the English text as the fallback and the
 * translator note alongside. localizedStringResource simply returns that description.
 */
#include "RunningAppleScript/ScriptacularError.h"

#include "Localization/Localization.h"

namespace navorel {

namespace {
// One row per error case: caseName is both the public case name and the tail of the localization
// key, english is the fallback text, and comment is the note passed to translators.
struct Entry {
    std::string_view caseName;
    // A std::string rather than a view, because one message is built at run time by appending the
    // help address.
    std::string english;
    std::string_view comment;
};

// Row order matters: row N belongs to the enumerator whose value is N. Adding or reordering cases
// in the enum therefore needs the same change here and a matching array size.
const std::array<Entry, 11>& entries() {
    static const std::array<Entry, 11> value{{
        {"browserNotFound", "It appears this browser isn't installed!",
         "Shortcuts reports this error when Navorel cannot find the selected browser application. Keep Navorel "
         "verbatim."},
        {"emptyScriptResult", "Empty result",
         "Shortcuts reports this error when a Navorel AppleScript returns no result where one is expected. Keep "
         "Navorel verbatim."},
        {"javascriptFromAppleEventsDisabled",
         "This action requires you to to allow \"JavaScript from Apple Events\" in your browser, see " +
             std::string(javascriptFromAppleEventsHelpAddress),
         "Shortcuts reports this error when a browser blocks JavaScript from Apple Events. Use the locale's own name "
         "for that browser setting. Keep the help address unchanged. Keep Navorel verbatim."},
        {"jsonEncodingFailed", "Value couldn't be JSON encoded",
         "Shortcuts reports this error when Navorel cannot encode a value as JSON before sending it to a browser. Keep "
         "Navorel verbatim."},
        {"malformedScript", "Malformed script",
         "Shortcuts reports this error when Navorel cannot parse or prepare the AppleScript it needs to run. Keep "
         "Navorel verbatim."},
        {"malformedScriptResult", "Malformed result",
         "Shortcuts reports this error when a browser returns an AppleScript result that Navorel cannot interpret. "
         "Keep Navorel verbatim."},
        {"missingScript", "Missing job",
         "Shortcuts reports this error when a Navorel script job is missing during action setup. Keep Navorel "
         "verbatim."},
        {"noTempFile", "Couldn't create temp file, this should never happen. Please contact the developer!",
         "Shortcuts reports this error when Navorel cannot create the temporary AppleScript file required for an "
         "action. Tell the user to contact the developer. Keep Navorel verbatim."},
        {"unableToCreateTempFolder",
         "Navorel wasn't able to write a temporary folder. There might be a permissions problem. Please open the app "
         "and press the \"Set up Navorel\" button to set it up again.",
         "Shortcuts reports this error when Navorel cannot create its temporary folder. Keep Navorel verbatim; "
         "translate the setup button label consistently with the localized UI."},
        {"unableToLocateApplicationScriptsFolder",
         "Unable to locate application scripts folder, this should never happen. Please contact the developer!",
         "Shortcuts reports this error when Navorel cannot locate its installed application scripts folder. Tell the "
         "user to contact the developer. Keep Navorel verbatim."},
        {"unableToWrite",
         "Navorel wasn't able to write a temporary file. There might be a permissions problem. Please open the app "
         "and press the \"Set up Navorel\" button to set it up again.",
         "Shortcuts reports this error when Navorel cannot write a temporary script file. Keep Navorel verbatim; "
         "translate the setup button label consistently with the localized UI."},
    }};
    return value;
}

// The enumerator's value is used as the index unchecked, so the caller must pass one of the eleven
// cases; a value of 3, for example, reads the jsonEncodingFailed row.
const Entry& entryOf(ScriptacularError error) { return entries()[static_cast<std::size_t>(error)]; }
} // namespace

std::string_view errorTypeName(ScriptacularError) { return "ScriptacularError"; }

std::string_view errorCaseName(ScriptacularError error) { return entryOf(error).caseName; }

// The code equals the table index, so it stays the same only as long as the enum order does.
std::int64_t errorCode(ScriptacularError error) { return static_cast<std::int64_t>(error); }

std::string errorDescription(ScriptacularError error) {
    const Entry& entry = entryOf(error);
    return localized("error.ScriptacularError." + std::string(entry.caseName), entry.english, entry.comment);
}

std::string localizedStringResource(ScriptacularError error) { return errorDescription(error); }

} // namespace navorel
