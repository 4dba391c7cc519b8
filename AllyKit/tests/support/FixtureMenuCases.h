#pragma once

#include "Accessibility/FakeAccessibility.h"
#include "AllyKit/AllyMenuItem.h"

#include <optional>
#include <string>
#include <vector>

namespace navorel {

// Lookups in the menu bar that our fixture applications show (see
// Platform/Accessibility/tests/fixtures/MenuFixtureLayout.txt), with what
// each must find: the in-memory copy and both toolkits answer alike.
struct FixtureLookup {
    enum class Kind { title, path, segments };
    Kind kind;
    std::string text;
    std::vector<std::optional<std::string>> segments;
    StringMatcher condition = StringMatcher::exact;
    bool isCaseInsensitive = false;
    // The found item's path, or "error: " and the error's message.
    std::string expected;
};

const std::vector<FixtureLookup>& fixtureLookups();

std::string describe(const FixtureLookup& lookup);

// The found item's path, or "error: " and the error's message.
std::string outcome(const std::expected<AllyMenuItem, AllyError>& item);
std::string run(const FixtureLookup& lookup, const std::shared_ptr<RunningApplication>& application);

// The fixtures' menu bar in the in-memory tree, below `bar`.
void buildFixtureMenus(const std::shared_ptr<FakeElement>& bar);

} // namespace navorel
