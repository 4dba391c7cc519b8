#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <vector>

namespace navorel {

// How well an entry's fixed arguments fit a process that runs its program.
// The arguments only choose among the entries of one program: a program
// started without the fixed arguments of its only entry is still that
// entry's. An entry whose arguments the process was all given fits better
// than one it lacks some of; among those, the more arguments given, the
// better.
struct ArgumentFit {
    bool givenAll = false;
    std::size_t given = 0;

    friend auto operator<=>(const ArgumentFit&, const ArgumentFit&) = default;
};

ArgumentFit argumentFit(const std::vector<std::string>& entryArguments, const std::vector<std::string>& given);

} // namespace navorel
