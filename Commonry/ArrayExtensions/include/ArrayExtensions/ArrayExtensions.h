#pragma once

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace navorel {

// Each element of `list` replaced by the first equal element of
// `replacements`, when there is one; length and order stay those of `list`.
template <class T>
std::vector<T> mergeReplacingMatches(const std::vector<T>& list, const std::vector<T>& replacements) {
    std::vector<T> out;
    out.reserve(list.size());
    for (const auto& element : list) {
        auto match = std::find(replacements.begin(), replacements.end(), element);
        out.push_back(match != replacements.end() ? *match : element);
    }
    return out;
}

// True when every element of `wanted` is in `list` (so for an empty `wanted`).
template <class T>
bool containsAll(const std::vector<T>& list, const std::vector<T>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const T& element) { return std::find(list.begin(), list.end(), element) != list.end(); });
}

// The elements without repeats, first occurrences in their order.
template <class T, class Hash = std::hash<T>>
std::vector<T> uniq(const std::vector<T>& list) {
    std::unordered_set<T, Hash> seen;
    std::vector<T> out;
    for (const auto& element : list)
        if (seen.insert(element).second) out.push_back(element);
    return out;
}

template <class T>
bool isNotEmpty(const std::vector<T>& list) {
    return !list.empty();
}

std::string joinedByNewlines(const std::vector<std::string>& texts);

// The texts joined, then cut after every line feed: each piece but perhaps
// the last ends with its line feed, and a line feed that begins a piece
// stays with it (so an empty line joins the piece that follows).
std::vector<std::string> rebuiltByNewlines(const std::vector<std::string>& texts);

} // namespace navorel
