/*
 * Suggests names close to a mistyped one for error messages. Each choice is scored by edit
 * distance against its name, compared through the caller's nameForm, and against its title in
 * lowercase without blanks; the better score wins. Choices too far off are dropped and the closest
 * three, in score order, are joined into a "; the nearest: …" suffix.
 */
#include "Intents/NearestNames.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace navorel {

namespace {

// Levenshtein distance kept in one row of b.size()+1 cells; each cell becomes the cheapest of
// delete, insert or substitute.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value left of the current cell, which the substitution step
        // needs after the row has been overwritten.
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

} // namespace

// Allows max(2, typed length / 3) edits: for "colour" (6) that is 2, so "color" (distance 1) is
// kept and "count" is dropped.
std::optional<std::size_t> nearness(std::string_view typed, std::string_view known) {
    // Beyond about a third of what was typed a guess stops helping.
    const std::size_t allowed = std::max<std::size_t>(2, typed.size() / 3);
    // The distance is at least the difference in length: no need to count.
    const std::size_t apart = typed.size() > known.size() ? typed.size() - known.size() : known.size() - typed.size();
    if (apart > allowed) return std::nullopt;
    const auto distance = editDistance(typed, known);
    if (distance > allowed) return std::nullopt;
    return distance;
}

// Drops every whitespace character and lowercases the rest, so "Specific Tab" compares as
// "specifictab".
std::string typedForm(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if (std::isspace(c)) continue;
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// Names go through the caller's nameForm while titles always go through typedForm.
std::vector<NamedChoice> nearestChoices(std::string_view typed, const std::vector<NamedChoice>& choices,
                                        const std::function<std::string(std::string_view)>& nameForm) {
    const std::string typedName = nameForm(typed);
    const std::string typedTitle = typedForm(typed);
    std::vector<std::pair<std::size_t, const NamedChoice*>> near;
    for (const auto& choice : choices) {
        auto distance = nearness(typedName, nameForm(choice.name));
        if (!choice.title.empty()) {
            const auto byTitle = nearness(typedTitle, typedForm(choice.title));
            // The title score is taken only when it beats the name score or the name was too far
            // off.
            if (byTitle && (!distance || *byTitle < *distance)) distance = byTitle;
        }
        if (distance) near.emplace_back(*distance, &choice);
    }
    // The sort is stable, so choices with equal distance keep their order in the given list.
    std::ranges::stable_sort(near, {}, &std::pair<std::size_t, const NamedChoice*>::first);
    std::vector<NamedChoice> nearest;
    // At most three suggestions are returned.
    for (std::size_t i = 0; i < std::min<std::size_t>(near.size(), 3); ++i) nearest.push_back(*near[i].second);
    return nearest;
}

std::string nearestChoicesText(const std::vector<NamedChoice>& nearest) {
    std::string text;
    for (const auto& choice : nearest) {
        // Gives for example "; the nearest: note, count (Count)": a title is appended only when it
        // is non-empty, and an empty list gives an empty string.
        text += (text.empty() ? "; the nearest: " : ", ") + choice.name;
        if (!choice.title.empty()) text += " (" + choice.title + ")";
    }
    return text;
}

} // namespace navorel
