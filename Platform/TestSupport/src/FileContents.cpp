/*
 * Reads a whole file into a string; a file that cannot be opened gives an empty string.
 */
#include "TestSupport/FileContents.h"

#include <fstream>
#include <sstream>

namespace navorel::testing {

std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace navorel::testing
