/*
 * Keeps a snapshot of environ taken by recordSessionEnvironment. From it, or from the current
 * environ when no snapshot was taken, builds the entry list for started programs. The own-start
 * marks and any names given in `variables` are removed, then those variables are appended as
 * NAME=value. Only the environment at the time of recording reaches the snapshot; later changes
 * never do.
 */
#include "Processes/SessionEnvironment.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

extern char** environ;

namespace navorel {

namespace {

std::optional<std::vector<std::string>>& recorded() {
    static std::optional<std::vector<std::string>> environment;
    return environment;
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

// An entry without '=' gives its whole text as the name, since find returns npos.
std::string_view nameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// What a launcher gives the one process it starts: a program started by that
// process is another launch, with marks of its own or none.
constexpr std::array<std::string_view, 4> ownStartMarks{
    "DESKTOP_STARTUP_ID",
    "XDG_ACTIVATION_TOKEN",
    "GIO_LAUNCHED_DESKTOP_FILE",
    "GIO_LAUNCHED_DESKTOP_FILE_PID",
};

} // namespace

void recordSessionEnvironment() { recorded() = currentEnvironment(); }

std::vector<std::string> sessionEnvironment(const std::vector<EnvironmentVariable>& variables) {
    // value_or's argument is built on every call, snapshot or not. It is used only when no
    // snapshot was recorded.
    std::vector<std::string> entries = recorded().value_or(currentEnvironment());
    std::erase_if(entries, [&](const std::string& entry) {
        const std::string_view name = nameOf(entry);
        return std::ranges::find(ownStartMarks, name) != ownStartMarks.end() ||
               std::ranges::any_of(variables, [&](const EnvironmentVariable& variable) { return variable.first == name; });
    });
    // Same-named entries were removed first, so each given name appears once. For example,
    // GIO_LAUNCHED_DESKTOP_FILE=/apps/editor.desktop replaces that mark rather than adding a
    // second entry.
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    return entries;
}

} // namespace navorel
