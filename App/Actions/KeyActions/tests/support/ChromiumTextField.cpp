/*
 * Starts Chromium as an app window that shows an inline page holding one textarea, attaches a
 * DevTools session to that page, and retries until the textarea has the focus. `text` and `clear`
 * then run JavaScript through that session via `evaluate`. The destructor closes the connection,
 * terminates the browser, and waits until no process in /proc names the profile folder any more.
 */
#include "support/ChromiumTextField.h"

#include "BrowserTesting/TestBrowser.h"

#include "TestSupport/Eventually.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace navorel::testing {

namespace {

// The keydown handler puts a tab character at the selection and stops the default focus move.
// "%25" is the URL escape of "%", so the width reads 95%.
constexpr const char* page =
    "data:text/html,<title>Typing field</title>"
    "<textarea id=field autofocus style='width:95%25;height:90vh' onkeydown=\""
    "if (event.key === 'Tab') { event.preventDefault(); "
    "this.setRangeText('\\t', this.selectionStart, this.selectionEnd, 'end'); }\"></textarea>";

} // namespace

std::unique_ptr<ChromiumTextField> ChromiumTextField::start(const std::string& display,
                                                           const std::filesystem::path& folder) {
    const auto executable = TestBrowser::chromiumExecutable();
    if (!executable) return nullptr;
    ChromiumProcess::Options options;
    options.executable = *executable;
    // The profile lies inside `folder`, and its path is what the destructor searches process
    // command lines for.
    options.userDataDir = folder / "chromium-profile";
    options.headless = false;
    options.dieWithParent = true;
    std::string app = "--app=";
    app += page;
    options.extraArguments = {"--disable-gpu", "--window-position=0,0", "--window-size=700,500", std::move(app)};
    options.environment = {{"DISPLAY", display},
                           {"XDG_CONFIG_HOME", (folder / "chromium-config").string()},
                           {"XDG_CACHE_HOME", (folder / "chromium-cache").string()},
                           {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/navorel-test-bus"}};
    auto process = ChromiumProcess::start(options);
    if (!process) return nullptr;
    auto connection = DevToolsConnection::connect("127.0.0.1", process->endpoint().port, process->endpoint().browserPath);
    if (!connection) return nullptr;

    std::string session;
    // Retried until a page target exists and attaching to it succeeds. "flatten" lets later
    // commands go over the same connection, tagged with the session id.
    eventually([&] {
        auto targets = (*connection)->call("Target.getTargets");
        if (!targets) return false;
        for (const auto& target : (*targets)["targetInfos"]) {
            if (target.value("type", "") != "page") continue;
            auto attached = (*connection)->call("Target.attachToTarget",
                                                {{"targetId", target["targetId"]}, {"flatten", true}});
            if (attached) session = (*attached)["sessionId"].get<std::string>();
            return attached.has_value();
        }
        return false;
    }, testing::fixtureStartLimit);
    // An empty session means the retries ran out without attaching.
    if (session.empty()) return nullptr;
    // The constructor is private, so `std::make_unique` cannot reach it.
    std::unique_ptr<ChromiumTextField> field(
        new ChromiumTextField(std::move(*process), std::move(*connection), session, options.userDataDir));
    // Both document focus and the active element are needed. While either is missing, the field's
    // focus() is called and the check is repeated.
    const bool focused = eventually([&] {
        auto answer = field->evaluate("document.hasFocus() && document.activeElement && "
                                      "document.activeElement.id === 'field'");
        if (answer && *answer == true) return true;
        field->evaluate("document.getElementById('field') && document.getElementById('field').focus()");
        return false;
    }, testing::fixtureStartLimit);
    if (!focused) return nullptr;
    return field;
}

ChromiumTextField::~ChromiumTextField() {
    connection_->close();
    process_.terminate();
    // Some helpers leave the browser's process group; the profile is free
    // once no process names it any more.
    eventually([&] {
        std::error_code error;
        // With an error_code the iteration does not throw. Entries without a readable cmdline read
        // as an empty string and match nothing.
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            const std::string commandLine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (commandLine.find(profile_.string()) != std::string::npos) return false;
        }
        return true;
    }, std::chrono::seconds(10));
}

// A reply without "result" gives none. A result without "value" (undefined) gives JSON null, so
// callers can tell a failed call from an empty answer.
std::optional<nlohmann::json> ChromiumTextField::evaluate(const std::string& expression) const {
    auto answer = connection_->call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session_);
    if (!answer || !answer->contains("result")) return std::nullopt;
    const auto& result = (*answer)["result"];
    if (!result.contains("value")) return nlohmann::json(nullptr);
    return result["value"];
}

std::string ChromiumTextField::text() const {
    auto value = evaluate("document.getElementById('field').value");
    // A failed call or a non-string value reads as empty text.
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

bool ChromiumTextField::clear() const {
    evaluate("document.getElementById('field').value = ''");
    // True only if the field is seen empty within 10 seconds.
    return eventually([&] { return text().empty(); }, std::chrono::seconds(10));
}

} // namespace navorel::testing
