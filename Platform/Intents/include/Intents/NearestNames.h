#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// What a person may have meant by a name nothing answers to: an action, a
// parameter, an entity given by its identifier. One way of guessing for all
// of them, so that every "no such name" error offers the same kind of help.

// How many single-byte edits turn `typed` into `known`, when few enough that
// offering `known` helps: at most about a third of what was typed (at least two).
std::optional<std::size_t> nearness(std::string_view typed, std::string_view known);

// A name or title as people type it: ASCII letters lower-cased, blanks left
// out ("Page Up" and "pageup" are one).
std::string typedForm(std::string_view text);

// A choice offered for a mistyped name: what to type, and what it is called.
struct NamedChoice {
    std::string name;
    std::string title;  // empty: the name is all there is
};

// Of `choices`, up to three whose name or title (whichever is nearer) is
// near what was typed, nearest first; of equally near ones, the earlier
// given. Titles compare in their typed form, names in `nameForm` (names
// that share a prefix compare without it).
std::vector<NamedChoice> nearestChoices(std::string_view typed, const std::vector<NamedChoice>& choices,
                                        const std::function<std::string(std::string_view)>& nameForm = typedForm);

// "; the nearest: name (title), name", to end an error's message; empty
// when there are none.
std::string nearestChoicesText(const std::vector<NamedChoice>& nearest);

} // namespace navorel
