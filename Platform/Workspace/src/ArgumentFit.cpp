/*
 * Scores an entry's arguments against a process's: givenAll stays true only while each is found,
 * and given counts those found; no arguments give {true, 0}.
 */
#include "ArgumentFit.h"

#include <algorithm>

namespace navorel {

ArgumentFit argumentFit(const std::vector<std::string>& entryArguments, const std::vector<std::string>& given) {
    ArgumentFit result{.givenAll = true};
    for (const auto& argument : entryArguments) {
        if (std::find(given.begin(), given.end(), argument) == given.end()) result.givenAll = false;
        else ++result.given;
    }
    return result;
}

} // namespace navorel
