#include "Main/ActionNames.h"

#include "StringExtensions/UTF8Prefix.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace navorel {

namespace {

std::string lowerCased(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What follows the maker's and release prefixes, lower-cased: the part
// people type and mistype.
std::string shortName(std::string_view name) {
    const auto underscore = name.rfind('_');
    return lowerCased(underscore == std::string_view::npos ? name : name.substr(underscore + 1));
}

// A title as people type it on a command line, quoted or run together:
// "get  browser tabs" and "GetBrowserTabs" are both "Get Browser Tabs".
std::string titleForm(std::string_view title) {
    std::string out = lowerCased(title);
    std::erase_if(out, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    return out;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// How far a guess may be from what was typed: beyond about a third of it a
// guess stops helping.
std::optional<std::size_t> nearness(const std::string& typed, const std::string& known) {
    const auto distance = editDistance(typed, known);
    if (distance > std::max<std::size_t>(2, typed.size() / 3)) return std::nullopt;
    return distance;
}

struct NamedAction {
    std::string name;
    std::string title;
};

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
    const std::string typedTitle = titleForm(name);
    std::vector<NamedAction> titled;
    for (const auto& action : actions) {
        if (!typedTitle.empty() && titleForm(action.title) == typedTitle) titled.push_back(action);
    }
    if (titled.size() == 1 && endingWith.empty()) return titled.front().name;

    std::string message = "no action is named " + quoted(name);
    if (endingWith.size() > 1) {
        message += "; it ends ";
        for (std::size_t i = 0; i < endingWith.size(); ++i) message += (i ? ", " : "") + endingWith[i];
        return std::unexpected(message);
    }
    if (titled.size() > 1) return std::unexpected(message + "; the title fits more than one: " + listed(titled));

    // Near the name or near the title, whichever is nearer.
    const std::string typedName = shortName(name);
    std::vector<std::pair<std::size_t, NamedAction>> near;
    for (const auto& action : actions) {
        auto distance = nearness(typedName, shortName(action.name));
        const auto byTitle = nearness(typedTitle, titleForm(action.title));
        if (byTitle && (!distance || *byTitle < *distance)) distance = byTitle;
        if (distance) near.emplace_back(*distance, action);
    }
    std::ranges::stable_sort(near, {}, &std::pair<std::size_t, NamedAction>::first);
    std::vector<NamedAction> nearest;
    for (std::size_t i = 0; i < std::min<std::size_t>(near.size(), 3); ++i) nearest.push_back(near[i].second);
    if (!nearest.empty()) message += "; the nearest: " + listed(nearest);
    return std::unexpected(message);
}

} // namespace navorel
