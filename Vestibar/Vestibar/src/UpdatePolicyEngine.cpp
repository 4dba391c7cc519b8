/*
 * Orders version strings naturally and picks the update to offer from a release list.
 * compareVersions walks both strings together. It compares whole digit runs by numeric value and
 * other characters by case-folded Unicode scalar. select keeps eligible releases, then sorts them
 * so the chosen one comes first.
 */
#include "Vestibar/UpdatePolicyEngine.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace navorel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A digit run without its leading zeros, so that runs compare by value
// whatever their length.
std::string_view significantDigits(std::string_view run) {
    const auto first = run.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : run.substr(first);
}

// The shorter significant run is smaller. Runs of equal length compare as text, which matches
// numeric order for digits. For example, "010" against "9" becomes "10" against "9", so size 2
// beats size 1 and the result is 1.
int compareDigitRuns(std::string_view a, std::string_view b) {
    a = significantDigits(a);
    b = significantDigits(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

UChar32 nextScalar(std::string_view text, std::size_t& offset) {
    UChar32 scalar = 0;
    U8_NEXT(text.data(), offset, text.size(), scalar);
    // On malformed UTF-8, U8_NEXT yields a negative value; it becomes U+FFFD and is compared as
    // one character. U8_NEXT also advances offset.
    return scalar < 0 ? 0xFFFD : scalar;
}

} // namespace

int compareVersions(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Comparing "1.10" with "1.9", the runs 1 and 1 tie and the dots fold equal. Then 10 beats
        // 9, giving 1. A digit facing a non-digit falls through to the scalar comparison below.
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t endA = i;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            std::size_t endB = j;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            if (const int order = compareDigitRuns(a.substr(i, endA - i), b.substr(j, endB - j))) return order;
            i = endA;
            j = endB;
            continue;
        }
        const UChar32 x = u_foldCase(nextScalar(a, i), U_FOLD_CASE_DEFAULT);
        const UChar32 y = u_foldCase(nextScalar(b, j), U_FOLD_CASE_DEFAULT);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one string is a prefix of the other, the longer one is greater, so "1.0" sorts before
    // "1.0.1".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

UpdateAvailability UpdatePolicyEngine::select(const std::vector<UpdateRelease>& releases, std::string_view currentVersion,
                                              const std::set<std::string>& allowedChannels, VestibarDate checkedAt) const {
    // A release without a channel is always allowed. A named channel must canonically equal one of
    // the allowed names.
    auto channelAllowed = [&](const std::optional<std::string>& channel) {
        if (!channel) return true;
        return std::any_of(allowedChannels.begin(), allowedChannels.end(),
                           [&](const std::string& allowed) { return canonicallyEqual(allowed, *channel); });
    };

    std::vector<UpdateRelease> eligible;
    for (const auto& release : releases)
        if (release.isCompatible && channelAllowed(release.channel) && compareVersions(release.version, currentVersion) > 0)
            eligible.push_back(release);
    if (eligible.empty()) return UpdateAvailability::upToDate(checkedAt);

    // The highest version comes first. Ties go to the later publication date, with a missing date
    // counting as the earliest. After that the canonically smaller id wins.
    std::stable_sort(eligible.begin(), eligible.end(), [](const UpdateRelease& a, const UpdateRelease& b) {
        if (const int order = compareVersions(a.version, b.version)) return order > 0;
        const VestibarDate distantPast = VestibarDate::min();
        const VestibarDate dateA = a.publicationDate.value_or(distantPast);
        const VestibarDate dateB = b.publicationDate.value_or(distantPast);
        if (dateA != dateB) return dateA > dateB;
        return canonicallyLess(a.id.rawValue, b.id.rawValue);
    });
    return UpdateAvailability::installable(eligible.front());
}

} // namespace navorel
