/*
 * Opens URLs and feedback mails for the application through the workspace dependency. Each URL
 * first passes a scheme check: a URL that fails to parse, or whose lowercased scheme is not http,
 * https, mailto or shortcuts, is logged through OpeningLogKey and dropped. An accepted URL gets
 * the "ref" query item appended before it is handed on. The feedback mail is built as a mailto URL
 * with subject and body items, then goes through the same openURL path, so it also gets its ref.
 */
#include "Opening/Opening.h"

#include "AppDetails/AppDetails.h"
#include "Dependencies/DependencyValues.h"
#include "DesktopServices/OperatingSystemVersion.h"
#include "Logging/SystemLog.h"
#include "StringExtensions/StringExtensions.h"
#include "URLExtensions/URLExtensions.h"
#include "Workspace/Workspace.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <array>

namespace navorel {

namespace {

// The schemes the application has reason to open: its web pages, mail links
// and the workflow tool. Other schemes could make the desktop run or open
// local things (file:, custom handlers), so they never leave here.
bool hasOpenableScheme(std::string_view url) {
    UriUriA uri{};
    const char* errorPosition = nullptr;
    const bool parsed =
        uriParseSingleUriExA(&uri, url.data(), url.data() + url.size(), &errorPosition) == URI_SUCCESS;
    std::string scheme;
    // Lowercasing lets "HTTPS:" match the list. A URL without a scheme, such as "--help", leaves
    // the scheme empty, which is never in the list.
    if (parsed && uri.scheme.first != nullptr) scheme = lowercased(std::string_view(uri.scheme.first, uri.scheme.afterLast));
    uriFreeUriMembersA(&uri);
    // Refused if parsing failed, even when a scheme was read.
    static constexpr std::array<std::string_view, 4> allowed{"http", "https", "mailto", "shortcuts"};
    return parsed && std::ranges::find(allowed, scheme) != allowed.end();
}

std::string systemVersionText() {
    // The dependency is a function returning the version; with 6, 5, 0 the text is "Linux 6.5.0".
    const auto version = dependency<OperatingSystemVersionKey>()();
    return "Linux " + std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion) + "." +
           std::to_string(version.patchVersion);
}

} // namespace

OpeningLogKey::Value OpeningLogKey::liveValue() {
    return [](std::string_view line) {
        // Created on the first failure line and shared by every later call.
        static const SystemLog log("Opening");
        log.error(line);
    };
}

void Opening::openURL(std::string_view url, std::string_view ref) {
    if (!hasOpenableScheme(url)) {
        // One line per refused URL, carrying the URL as given, e.g. "Unable to open URL not a
        // url".
        dependency<OpeningLogKey>()("Unable to open URL " + std::string(url));
        return;
    }
    // The ref is appended after any existing items, a duplicate "ref" included, percent-encoded
    // and placed before any fragment. For example, "…/docs#keys" with ref "a b&c" becomes
    // "…/docs?ref=a%20b%26c#keys".
    const auto tagged = addDictionaryAsQueryParameters(std::string(url), {{"ref", std::string(ref)}});
    dependency<WorkspaceKey>()->openURL(tagged);
}

void Opening::openURL(std::string_view url) { openURL(url, AppDetails::idString()); }

std::string Opening::feedbackSubject() { return AppDetails::name() + " feedback"; }

std::string Opening::feedbackBody(std::string_view additionalMetadata) {
    const std::string details = AppDetails::name() + " " + AppDetails::versionWithBuild() + "\n" +
                                systemVersionText() + "\n" + std::string(additionalMetadata);
    // Trimming drops the trailing newline when the metadata is empty, so feedbackBody("") ends
    // "…Linux 6.5.0\n\n↑↑↑ …" rather than with an extra blank line. The three leading newlines
    // leave room above for the user's own text.
    return "\n\n\n------\n" + trimmingWhitespacesAndNewlines(details) +
           "\n\n↑↑↑ Please leave this part in, thanks!\n------";
}

std::string Opening::feedbackMailURL(std::string_view additionalMetadata) {
    // The subject and body are encoded as query items. openMail then passes this URL through
    // openURL, so "ref" comes after "body".
    return addDictionaryAsQueryParameters("mailto:" + std::string(contactAddress),
                                          {{"subject", feedbackSubject()}, {"body", feedbackBody(additionalMetadata)}});
}

void Opening::openMail(std::string_view additionalMetadata) {
    openURL(feedbackMailURL(additionalMetadata), AppDetails::idString());
}

} // namespace navorel
