#include "NavorelActions/ActionsTool.h"
#include "NavorelActions/ApplicationLauncher.h"

#include <csignal>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    // A reader that went away is a failed write, reported as such, not a
    // silent death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::error_code error;
    const auto executable = navorel::applicationBeside(std::filesystem::read_symlink("/proc/self/exe", error));
    const auto workingDirectory = std::filesystem::current_path(error);
    return navorel::runActionsTool(
        {argv + 1, argv + argc},
        {std::cout, std::cerr,
         [&executable](const nlohmann::json& request) {
             return navorel::sendToApplication(request, executable, {"--hidden"});
         },
         navorel::terminalConfirmation(), navorel::readAllOfStandardInput, workingDirectory});
}
