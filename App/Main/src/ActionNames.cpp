#include "Main/ActionNames.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace navorel {

namespace {

// What follows the maker's and release prefixes, lower-cased: the part
// people type and mistype.
std::string shortName(std::string_view name) {
    const auto underscore = name.rfind('_');
    std::string out(underscore == std::string_view::npos ? name : name.substr(underscore + 1));
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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

} // namespace

std::expected<std::string, std::string> resolveActionName(const ActionRegistry& registry, std::string_view name) {
    if (registry.contains(name)) return std::string(name);
    const auto names = registry.names();
    std::vector<std::string> endingWith;
    for (const auto& known : names) {
        if (known.size() > name.size() && known.ends_with(name) && known[known.size() - name.size() - 1] == '_') {
            endingWith.push_back(known);
        }
    }
    if (endingWith.size() == 1) return endingWith.front();

    const std::string wanted = shortName(name);
    // Beyond about a third of the name a guess stops helping.
    const std::size_t tolerance = std::max<std::size_t>(2, wanted.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const auto& known : names) {
        const auto distance = editDistance(wanted, shortName(known));
        if (distance <= tolerance) near.emplace_back(distance, known);
    }
    std::ranges::stable_sort(near, {}, &std::pair<std::size_t, std::string>::first);
    std::string message = "no action is named \"" + std::string(name) + "\"";
    if (endingWith.size() > 1) {
        message += "; it ends ";
        for (std::size_t i = 0; i < endingWith.size(); ++i) message += (i ? ", " : "") + endingWith[i];
    } else if (!near.empty()) {
        message += "; the nearest: ";
        for (std::size_t i = 0; i < std::min<std::size_t>(near.size(), 3); ++i) message += (i ? ", " : "") + near[i].second;
    }
    return std::unexpected(message);
}

} // namespace navorel
