// The front end as tests run it: launching the test build of the
// application, which serves the diagnostic actions too.

#include "NavorelActions/ActionsTool.h"
#include "NavorelActions/ApplicationLauncher.h"

#include <csignal>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::error_code error;
    return navorel::runActionsTool({argv + 1, argv + argc},
                                   {std::cout, std::cerr,
                                    [](const nlohmann::json& request) {
                                        return navorel::sendToApplication(request, NAVOREL_TEST_APPLICATION, {"--hidden"});
                                    },
                                    navorel::terminalConfirmation(), navorel::readAllOfStandardInput,
                                    std::filesystem::current_path(error)});
}
