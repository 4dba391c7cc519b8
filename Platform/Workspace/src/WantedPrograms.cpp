/*
 * Works out once, from installed entries and an identifier match, which browsers and entries are
 * wanted and the canonical program files of the non-launcher ones. mayRunOne caches which browser
 * a program file and start name stand for, so a look can pass over most processes cheaply.
 */
#include "WantedPrograms.h"

#include "Interpreters.h"

#include <algorithm>

namespace navorel {

WantedPrograms::WantedPrograms(const InstalledEntries& entries, const BundleIdentifierMatch& identifierMatches)
    : wanted_(entries.applications().size(), false) {
    for (const auto& browser : chromiumBrowserKinds()) {
        if (identifierMatches(browser.bundleIdentifier)) browsers_.push_back(&browser);
    }
    for (std::size_t i = 0; i < entries.applications().size(); ++i) {
        const auto& application = entries[i];
        if (!identifierMatches(application.installed.bundleIdentifier)) continue;
        wanted_[i] = true;
        anyEntry_ = true;
        includesNonBrowser_ = includesNonBrowser_ || !application.isBrowser;
        // An entry run by a launcher stays wanted but cannot be matched by file, so it stays out
        // of byFile_ and files_.
        if (isLauncher(application.runs)) continue;
        byFile_.push_back(&application);
        // An empty canonical path would match nothing, so it is not added to the set.
        if (!application.canonicalRuns.empty()) files_.insert(application.canonicalRuns.native());
    }
}

bool WantedPrograms::mayRunOne(const CommandLine& process) {
    // What browserRunBy reads: the program file and the name it was started
    // as, or an interpreter's arguments, among which its script stands.
    const bool interpreter = isInterpreter(process.executable);
    // The key is the program path then its first argument, or every argument for an interpreter,
    // NUL-separated, e.g. "/usr/bin/python3\0python3\0app.py".
    std::string names = process.executable.native();
    for (const auto& argument : process.arguments) {
        names += '\0';
        names += argument;
        if (!interpreter) break;
    }
    auto known = browserByNames_.find(names);
    // browserRunBy runs once per key, and a null answer is cached too.
    if (known == browserByNames_.end()) known = browserByNames_.emplace(std::move(names), browserRunBy(process)).first;
    // A known browser answers only whether it is wanted; otherwise each entry with a program file
    // is checked.
    if (const ChromiumBrowserKind* browser = known->second)
        return std::find(browsers_.begin(), browsers_.end(), browser) != browsers_.end();
    return std::ranges::any_of(byFile_, [&](const auto* application) { return runsProgramOf(process, *application); });
}

} // namespace navorel
