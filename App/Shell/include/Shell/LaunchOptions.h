#pragma once

#include <expected>
#include <string>
#include <vector>

namespace navorel {

// How the application was asked to start.
struct LaunchOptions {
    // Started to serve actions (as the front end starts it): shows nothing
    // and quits through the delayed shutdown.
    bool hidden = false;
    // Started by a click on one of the application's notifications, whose
    // own routing decides what appears.
    bool launchedFromNotification = false;
};

// A start that ends before the application exists: the text to print, where
// and with which exit status.
struct LaunchExit {
    int status = 0;
    std::string text;
    bool toStandardError = false;
};

// Reads the command line (the program's name first). `--help` and
// `--version` and a command line that cannot be read end the start at once.
std::expected<LaunchOptions, LaunchExit> parseLaunchOptions(const std::vector<std::string>& arguments);

} // namespace navorel
