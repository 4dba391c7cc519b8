#pragma once

#include "BrowserHandling/TargetContext.h"

#include <expected>

#include <string>
#include <vector>

namespace navorel {

// Finds target contexts again from the identifiers the workflow tool stored.
class TargetContextQuery final : public EntityQuery<TargetContext> {
public:
    // Every picker choice, section after section, whose id is one of
    // `identifiers` (exact text); a browser both running and installed
    // answers twice, the running one first. An identifier that names no
    // browser names the first running program whose lower-cased bundle
    // identifier it is (on Linux the desktop-file id, such as
    // "org.xfce.mousepad").
    std::vector<TargetContext> entitiesFor(const std::vector<std::string>& identifiers) const override;

    // Searching by text finds nothing.
    std::vector<TargetContext> entitiesMatching(const std::string& text) const override;
};

// The installed program with this identifier, which the menu and key
// actions start when it does not run; else what to tell the caller: that
// the command its desktop entry runs is missing, that no installed program
// has it, or how identifiers are written.
std::expected<TargetContext, std::string> installedProgram(const std::string& identifier);

} // namespace navorel
