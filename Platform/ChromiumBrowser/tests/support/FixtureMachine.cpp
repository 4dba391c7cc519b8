/*
 * Builds a throw-away directory tree under the system temp folder that imitates a machine for
 * browser discovery: install locations under the root, a bin folder for PATH, a proc folder laid
 * out like /proc with exe, cmdline, environ, fd and cwd entries per pid, and a home. Each helper
 * writes real files or symlinks below the root, and host() hands discovery a BrowserHost whose
 * lookups all point there. A process must be added before setWorkingFolder, which does not create
 * the pid folder.
 */
#include "support/FixtureMachine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace navorel {

namespace fs = std::filesystem;

FixtureMachine::FixtureMachine() {
    std::string pattern = (fs::temp_directory_path() / "navorel-machine-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder, so
    // each instance gets its own root.
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "proc");
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "home");
}

FixtureMachine::~FixtureMachine() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
}

fs::path FixtureMachine::installExecutable(const std::string& absolute, bool executable) const {
    // relative_path drops the leading slash, so "/opt/x/chrome" lands at root/opt/x/chrome instead
    // of replacing the root.
    const fs::path path = root_ / fs::path(absolute).relative_path();
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    // With executable false only the owner read bit is set, giving a file that exists but cannot
    // be run.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
    return path;
}

void FixtureMachine::addProcess(pid_t pid, const std::string& exe, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment) const {
    const fs::path folder = root_ / "proc" / std::to_string(pid);
    fs::create_directories(folder);
    fs::create_symlink(exe, folder / "exe");
    std::ofstream cmdline(folder / "cmdline", std::ios::binary);
    // Each argument ends with a NUL, as in /proc cmdline: {"chrome", "--a"} gives "chrome\0--a\0".
    for (const auto& a : arguments) cmdline << a << '\0';
    std::ofstream environ(folder / "environ", std::ios::binary);
    for (const auto& e : environment) environ << e << '\0';
}

void FixtureMachine::addRewrittenProcess(pid_t pid, const std::string& exe, const std::string& title) const {
    // The empty argument list still creates the pid folder, the exe link and the empty cmdline
    // that the next line overwrites.
    addProcess(pid, exe, {});
    // The kernel shows the rewritten line with the NULs of the space it kept.
    std::ofstream(root_ / "proc" / std::to_string(pid) / "cmdline", std::ios::binary) << title << std::string(8, '\0');
}

void FixtureMachine::lockProfile(const fs::path& userDataDir, pid_t pid) const {
    fs::create_directories(userDataDir);
    fs::create_symlink("fixture-host-" + std::to_string(pid), userDataDir / "SingletonLock");
}

void FixtureMachine::addOpenFile(pid_t pid, int fd, const fs::path& file) const {
    const fs::path folder = root_ / "proc" / std::to_string(pid) / "fd";
    fs::create_directories(folder);
    fs::create_symlink(file, folder / std::to_string(fd));
}

void FixtureMachine::setWorkingFolder(pid_t pid, const fs::path& folder) const {
    fs::create_symlink(folder, root_ / "proc" / std::to_string(pid) / "cwd");
}

void FixtureMachine::removeProcess(pid_t pid) const { fs::remove_all(root_ / "proc" / std::to_string(pid)); }

void FixtureMachine::writeActivePort(const fs::path& userDataDir, unsigned short port) const {
    fs::create_directories(userDataDir);
    std::ofstream(userDataDir / "DevToolsActivePort") << port << "\n/devtools/browser/fixture\n";
}

BrowserHost FixtureMachine::host(std::set<unsigned short> answeringPorts) const {
    BrowserHost host;
    host.procRoot = root_ / "proc";
    host.fileSystemRoot = root_;
    host.searchPath = (root_ / "bin").string();
    host.home = home().string();
    host.uid = getuid();
    // The port set is copied into the lambda; only those ports report as answering.
    host.endpointAnswers = [answeringPorts](const DevToolsEndpoint& e) { return answeringPorts.contains(e.port); };
    return host;
}

} // namespace navorel
