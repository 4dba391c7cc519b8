/*
 * Maps each assistive access status to its case name and back through one table, so both
 * directions always agree.
 */
#include "State/AssistiveAccessStatus.h"

#include <array>
#include <utility>

namespace navorel {

namespace {
constexpr std::array<std::pair<AssistiveAccessStatus, std::string_view>, 5> rawValues{{
    {AssistiveAccessStatus::unknown, "unknown"},
    {AssistiveAccessStatus::appNotInstalled, "appNotInstalled"},
    {AssistiveAccessStatus::requesting, "requesting"},
    {AssistiveAccessStatus::granted, "granted"},
    {AssistiveAccessStatus::denied, "denied"},
}};
} // namespace

std::string_view rawValue(AssistiveAccessStatus status) {
    for (const auto& [candidate, raw] : rawValues) {
        if (candidate == status) return raw;
    }
    // Reached only for a value outside the table.
    return "unknown";
}

std::optional<AssistiveAccessStatus> assistiveAccessStatus(std::string_view raw) {
    for (const auto& [status, candidate] : rawValues) {
        // The match is exact and case-sensitive, so "Granted" names no status.
        if (candidate == raw) return status;
    }
    return std::nullopt;
}

} // namespace navorel
