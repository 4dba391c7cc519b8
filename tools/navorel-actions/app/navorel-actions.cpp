#include "Catalog/ActionCatalog.h"
#include "NavorelActions/ActionsTool.h"
#include "NavorelActions/ApplicationLauncher.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

namespace {

// The application next to this executable when installed together, else the
// one of the build tree, else `navorel` from the PATH.
std::filesystem::path applicationExecutable() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto sibling = self.parent_path() / "navorel";
        if (::access(sibling.c_str(), X_OK) == 0) return sibling;
    }
    if (::access(NAVOREL_BUILD_TREE_APPLICATION, X_OK) == 0) return NAVOREL_BUILD_TREE_APPLICATION;
    return "navorel";
}

} // namespace

int main(int argc, char** argv) {
    navorel::ActionRegistry registry;
    navorel::registerAllActions(registry);
    const auto executable = applicationExecutable();
    return navorel::runActionsTool(
        {argv + 1, argv + argc},
        {registry, std::cout, std::cerr, [&executable](const nlohmann::json& request) {
             return navorel::sendToApplication(request, executable, {"--hidden"});
         },
         navorel::terminalConfirmation()});
}
