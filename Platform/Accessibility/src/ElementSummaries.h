#pragma once

#include <atspi/atspi.h>

#include <optional>
#include <string>
#include <vector>

namespace navorel {

// What a walk through a program's menus reads of every element: its role,
// its name and how many children it has. Each is none when the program did
// not give it.
struct ElementSummary {
    std::optional<AtspiRole> role;
    std::optional<std::string> name;
    std::optional<int> childCount;
};

// The summaries of many elements of one program, in their order. The
// requests go out together and their answers are collected afterwards,
// rather than one round trip over the bus after another: a menu of
// thousands of items then costs about the program's own work. On the
// session's thread.
std::vector<ElementSummary> readSummaries(const std::vector<AtspiAccessible*>& elements);

} // namespace navorel
