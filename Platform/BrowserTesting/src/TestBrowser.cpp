#include "BrowserTesting/TestBrowser.h"

#include "TestSupport/Eventually.h"

#include <unistd.h>

#include <cstdlib>

namespace navorel {

std::optional<std::filesystem::path> TestBrowser::chromiumExecutable() {
    // The real binary, not Debian's wrapper script, so the process we start
    // is the browser itself and its process group holds all its helpers.
    for (const char* candidate : {"/usr/lib/chromium/chromium", "/usr/bin/chromium"}) {
        if (access(candidate, X_OK) == 0) return std::filesystem::path(candidate);
    }
    return std::nullopt;
}

std::expected<std::unique_ptr<TestBrowser>, std::string> TestBrowser::start() {
    auto executable = chromiumExecutable();
    if (!executable) return std::unexpected("Chromium is not installed (scripts/setup installs it).");
    // A short name: the single-instance socket's path below it must stay
    // within the 107 bytes a socket address holds.
    std::string pattern = (std::filesystem::temp_directory_path() / "browser-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::unexpected("Cannot create a temporary folder.");
    const std::filesystem::path root(pattern);

    ChromiumProcess::Options options;
    options.executable = *executable;
    options.userDataDir = root / "profile";
    options.headless = true;
    options.dieWithParent = true;
    options.startTimeout = navorel::testing::fixtureStartLimit;
    // A blank first tab is ready at once; the new-tab page would still be
    // changing its title and address while the first test looks.
    options.extraArguments = {"about:blank"};
    // Chromium keeps its single-instance socket in a folder of TMPDIR, which
    // a browser stopped with SIGKILL leaves behind: keep it in ours.
    std::error_code made;
    std::filesystem::create_directory(root / "tmp", made);
    options.environment = {{"XDG_CONFIG_HOME", (root / "config").string()},
                           {"XDG_CACHE_HOME", (root / "cache").string()},
                           {"TMPDIR", (root / "tmp").string()}};
    auto process = ChromiumProcess::start(options);
    if (!process) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        return std::unexpected("The test browser did not start (" + std::to_string(navorel::testing::fixtureStartLimit.count()) +
                               " seconds allowed): " + process.error());
    }
    return std::unique_ptr<TestBrowser>(new TestBrowser(std::move(*process), root));
}

TestBrowser::~TestBrowser() {
    stop();
    std::error_code ec;
    // The single-instance socket's folder is linked from the profile; should
    // it lie outside ours after all (a browser that did not take our TMPDIR),
    // it goes too.
    const auto socket = std::filesystem::read_symlink(root_ / "profile" / "SingletonSocket", ec);
    if (!ec && socket.parent_path().filename().string().starts_with("org.chromium.Chromium."))
        std::filesystem::remove_all(socket.parent_path(), ec);
    std::filesystem::remove_all(root_, ec);
}

void TestBrowser::stop() { process_.terminate(); }

std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError> TestBrowser::connect() const {
    return DevToolsConnection::connect("127.0.0.1", endpoint().port, endpoint().browserPath);
}

} // namespace navorel
