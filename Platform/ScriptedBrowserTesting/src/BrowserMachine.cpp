/*
 * Builds a throwaway directory tree under the system temp folder: a process table, a home folder
 * and a `BrowserHost` whose lookups point into that tree, so a browser locator sees only the
 * processes `addRunningChromium` lists. The tree is removed with the object.
 */
#include "ScriptedBrowserTesting/BrowserMachine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace navorel::testing {

namespace fs = std::filesystem;

BrowserMachine::BrowserMachine() {
    // `mkdtemp` replaces the trailing XXXXXX in place, which is why the pattern is a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "navorel-browser-machine-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    fs::create_directories(root / "proc");
    fs::create_directories(root / "home");
}

BrowserMachine::~BrowserMachine() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void BrowserMachine::addRunningChromium(pid_t pid, const fs::path& userDataDir) const {
    const fs::path folder = root / "proc" / std::to_string(pid);
    fs::create_directories(folder);
    // A process entry shows as Chromium by its `exe` link and by the user-data folder named on its
    // command line.
    fs::create_symlink("/usr/lib/chromium/chromium", folder / "exe");
    std::ofstream cmdline(folder / "cmdline", std::ios::binary);
    // Each argument ends in a NUL byte, the way a process's `cmdline` file lists them.
    for (const std::string& argument : {std::string("/usr/lib/chromium/chromium"), "--user-data-dir=" + userDataDir.string()})
        cmdline << argument << '\0';
    // An empty `environ` file is created so the entry has one to read.
    std::ofstream(folder / "environ", std::ios::binary);
}

BrowserHost BrowserMachine::host() const {
    BrowserHost host;
    host.procRoot = root / "proc";
    host.fileSystemRoot = root;
    host.searchPath = (root / "bin").string();
    host.home = (root / "home").string();
    host.uid = ::getuid();
    host.endpointAnswers = loopbackPortAnswers;
    return host;
}

} // namespace navorel::testing
