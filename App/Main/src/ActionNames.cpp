#include "Main/ActionNames.h"

#include "Intents/NearestNames.h"
#include "StringExtensions/UTF8Prefix.h"

#include <algorithm>
#include <vector>

namespace navorel {

namespace {

// What follows the maker's and release prefixes, lower-cased: the part
// people type and mistype.
std::string shortName(std::string_view name) {
    const auto underscore = name.rfind('_');
    return typedForm(underscore == std::string_view::npos ? name : name.substr(underscore + 1));
}

using NamedAction = NamedChoice;

// Every action with the title the front end shows for it.
std::vector<NamedAction> namedActions(const ActionRegistry& registry) {
    std::vector<NamedAction> actions;
    for (auto& name : registry.names()) {
        std::string title = registry.make(name)->title().resolved();
        actions.push_back({std::move(name), std::move(title)});
    }
    return actions;
}

// Beyond this length a name is no mistyped action name, and comparing it with
// every name and title would cost time in proportion to its length.
constexpr std::size_t longestNameWithSuggestions = 200;

// The name as an error quotes it: whole when it is of a sensible length,
// otherwise its start and its size, so that the answer stays short.
std::string quoted(std::string_view name) {
    if (name.size() <= longestNameWithSuggestions) return "\"" + std::string(name) + "\"";
    return "\"" + std::string(utf8Prefix(name, 60)) + "\u2026\" (" + std::to_string(name.size()) + " bytes)";
}

std::string listed(const std::vector<NamedAction>& actions) {
    std::string text;
    for (const auto& action : actions) text += (text.empty() ? "" : ", ") + action.name + " (" + action.title + ")";
    return text;
}

} // namespace

std::expected<std::string, std::string> resolveActionName(const ActionRegistry& registry, std::string_view name) {
    if (registry.contains(name)) return std::string(name);
    if (name.size() > longestNameWithSuggestions) return std::unexpected("no action is named " + quoted(name));
    const auto names = registry.names();
    std::vector<std::string> endingWith;
    for (const auto& known : names) {
        if (known.size() > name.size() && known.ends_with(name) && known[known.size() - name.size() - 1] == '_') {
            endingWith.push_back(known);
        }
    }
    if (endingWith.size() == 1) return endingWith.front();

    const auto actions = namedActions(registry);
    const std::string typedTitle = typedForm(name);
    std::vector<NamedAction> titled;
    for (const auto& action : actions) {
        if (!typedTitle.empty() && typedForm(action.title) == typedTitle) titled.push_back(action);
    }
    if (titled.size() == 1 && endingWith.empty()) return titled.front().name;

    std::string message = "no action is named " + quoted(name);
    if (endingWith.size() > 1) {
        message += "; it ends ";
        for (std::size_t i = 0; i < endingWith.size(); ++i) message += (i ? ", " : "") + endingWith[i];
        return std::unexpected(message);
    }
    if (titled.size() > 1) return std::unexpected(message + "; the title fits more than one: " + listed(titled));

    const auto nearest = nearestChoices(name, actions, shortName);
    return std::unexpected(message + nearestChoicesText(nearest));
}

} // namespace navorel
