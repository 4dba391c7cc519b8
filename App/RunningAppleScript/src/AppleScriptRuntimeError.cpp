/*
 * Keeps one table, indexed by an AppleScriptRuntimeError's raw value, that gives each case its
 * name, its English message and a note for translators. The description functions are answered
 * from this table. Raw codes are turned back into cases only when they fall inside the table. The
 * description and the localized resource are the same localized text.
 */
#include "RunningAppleScript/AppleScriptRuntimeError.h"

#include "Localization/Localization.h"

namespace navorel {

namespace {
// caseName is both the case's reported name and the tail of its localization key; english is the
// fallback text; comment is the note for translators.
struct Entry {
    std::string_view caseName;
    std::string_view english;
    std::string_view comment;
};

// The order must match the enum's declaration order, because entryOf indexes by the cast value:
// entry 5 must describe the case whose raw value is 5. A tenth initializer does not compile, but a
// missing one would leave an empty entry.
constexpr std::array<Entry, 9> entries{{
    {"frontAppIsNotABrowser", "The currently active app is not a supported browser",
     "Shortcuts reports this error when the frontmost application is not a supported browser. Returned by a Navorel "
     "Shortcuts action targeting the frontmost app. Keep Navorel verbatim."},
    {"missingReturnValue", "Missing return value, this shouldn't have happened, please contact the developer!",
     "Shortcuts reports this error when a Navorel AppleScript action completes without its expected return value. "
     "Tell the user to contact the developer. Keep Navorel verbatim."},
    {"noOpenWindows", "The browser doesn't have any open windows",
     "Shortcuts reports this error when a Navorel action needs a browser window but the selected browser has no open "
     "windows. Keep Navorel verbatim."},
    {"pageElementNotFound", "The requested page element could not be found",
     "Shortcuts reports this error when a Navorel web-page action cannot find the requested page element. Keep "
     "Navorel verbatim."},
    {"pageLoadDuringExecution",
     "While the action was working, the browser page changed. This might happen if a previous action triggered a page "
     "load but the server took longer to answer than usual.",
     "Shortcuts reports this error when the browser page changes while a Navorel action is executing. Explain that a "
     "previous navigation may still be loading. Keep Navorel verbatim."},
    {"tabNotFound", "The requested tab could not be found",
     "Shortcuts reports this error when a Navorel action cannot find the requested browser tab. Keep Navorel verbatim."},
    {"unknownError", "An unknown error occurred, this shouldn't have happened, please contact the developer!",
     "Shortcuts reports this error when Navorel receives an unrecognized AppleScript failure. Tell the user to contact "
     "the developer. Keep Navorel verbatim."},
    {"windowNotFound", "The requested window could not be found",
     "Shortcuts reports this error when a Navorel action cannot find the requested browser window. Keep Navorel "
     "verbatim."},
    {"javascriptTimedOut", "The JavaScript in the page did not finish in time",
     "Shortcuts reports this error when JavaScript that a Navorel action runs in a browser page gives no result "
     "before the action stops waiting for it. Keep Navorel verbatim."},
}};

// No bounds check; this is only correct for values that are real cases of the enum.
const Entry& entryOf(AppleScriptRuntimeError error) { return entries[static_cast<std::size_t>(error)]; }
} // namespace

// Turns a script's failure number into a case: 5 gives tabNotFound, while -1 or 9 gives none.
std::optional<AppleScriptRuntimeError> appleScriptRuntimeErrorFromRawValue(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<std::int64_t>(entries.size())) return std::nullopt;
    return static_cast<AppleScriptRuntimeError>(rawValue);
}

std::string_view errorTypeName(AppleScriptRuntimeError) { return "AppleScriptRuntimeError"; }

std::string_view errorCaseName(AppleScriptRuntimeError error) { return entryOf(error).caseName; }

// The raw value, which is also the entry's index in the table above.
std::int64_t errorCode(AppleScriptRuntimeError error) { return rawValue(error); }

std::string errorDescription(AppleScriptRuntimeError error) {
    const Entry& entry = entryOf(error);
    // For example, the key "error.AppleScriptRuntimeError.tabNotFound", with the English text and
    // note as fallback and context.
    return localized("error.AppleScriptRuntimeError." + std::string(entry.caseName), entry.english, entry.comment);
}

std::string localizedStringResource(AppleScriptRuntimeError error) { return errorDescription(error); }

} // namespace navorel
