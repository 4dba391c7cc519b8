/*
 * Provides the harness that the tab action tests share. A global gtest environment sets up a fake
 * workspace with installed applications once, before any test. Each ActionEnvironment then makes
 * its own temporary scripts folder and a delayed shutdown that sees the application as hidden. It
 * overrides the shutdown, the scripts folder and the pause so that pauses are only recorded, and
 * it registers every action into its own registry. Helpers queue replies for the fake host, build
 * entity JSON and raw records, decode answers, pull typed failures out of an outcome, and run one
 * action in a fresh environment to check that it asked for a value or failed.
 */
#include "support/ActionEnvironment.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "Catalog/ActionCatalog.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace navorel::testing {

namespace {

// Every action family's tests pretend to run on one machine: the supported
// browsers above and Chromium, and an application that is no browser.
class InstalledBrowsersEnvironment final : public ::testing::Environment {
public:
    // Installs four browsers and one application that is no browser. installedSupportedBrowsers()
    // must be called while `installed` is alive, because the workspace override ends when SetUp
    // returns.
    void SetUp() override {
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->install("com.google.chrome", "/usr/share/applications/google-chrome.desktop", "Google Chrome");
        workspace->install("com.brave.browser", "/usr/share/applications/brave-browser.desktop", "Brave Browser");
        workspace->install("com.apple.safari", "/usr/share/applications/safari.desktop", "Safari");
        workspace->install("org.chromium.chromium", "/usr/share/applications/chromium.desktop", "Chromium");
        workspace->install("org.gnome.gedit", "/usr/share/applications/org.gnome.gedit.desktop", "gedit");
        DependencyOverride<WorkspaceKey> installed(workspace);
        installedSupportedBrowsers();
    }
};

// Runs during static initialisation so the environment exists before the first test. gtest takes
// ownership of the pointer, and the variable only forces the call.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new InstalledBrowsersEnvironment);

// mkdtemp rewrites the XXXXXX in `pattern` in place, for example into navorel-actiontest-a1B2c3.
// If creation fails, an empty path is returned.
std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "navorel-actiontest-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Decodes the IntentResult's value as Value. A failed decode is recorded as a test failure with
// its message, and a default Value is returned so the test can keep checking.
template <class Value>
Value answered(const IntentResult& result) {
    auto value = IntentValueTraits<Value>::decode(result.value().value());
    EXPECT_TRUE(value) << value.error();
    return value ? *value : Value{};
}

} // namespace

// Members are initialised in their order of declaration. shutdownOverride_ reads shutdown and
// folderOverride_ copies scriptsFolder_, so both must be declared before the overrides that use
// them. isAppHidden always answers true, and terminateApplication does nothing.
ActionEnvironment::ActionEnvironment()
    : shutdown(DelayedShutdown::make({
          .isAppHidden = [] { return true; },
          .terminateApplication = [] {},
          .mainExecutor = main,
          .log = [](std::string_view, std::source_location) {},
      })),
      scriptsFolder_(freshFolder()),
      shutdownOverride_(shutdown),
      folderOverride_([folder = scriptsFolder_] { return std::optional<std::filesystem::path>(folder); }),
      pauseOverride_([this](double seconds) {
          // Records the pause instead of sleeping, so a test can assert on the exact seconds or on
          // the absence of any pause. alsoAtPause_ is an optional extra hook that runs at that
          // moment.
          pauses.push_back(seconds);
          if (alsoAtPause_) alsoAtPause_();
      }) {
    // Each environment gets its own registry, so actions and their state don't leak between tests.
    registerAllActions(registry);
}

// Uses the error_code overload so the destructor never throws. This also covers an empty folder
// path left behind when mkdtemp failed.
ActionEnvironment::~ActionEnvironment() {
    std::error_code ignored;
    std::filesystem::remove_all(scriptsFolder_, ignored);
}

std::expected<IntentResult, ActionFailure> ActionEnvironment::run(const std::string& action,
                                                                  const nlohmann::json& parameters) const {
    return runAction(registry, action, parameters);
}

// Success replies carry the payload as JSON text in the third element, after a true flag and a
// fixed second string.
void ActionEnvironment::enqueueSuccess(const nlohmann::json& payload) {
    host->enqueueReply(nlohmann::json::array({true, "124.0", payload.dump()}));
}

// A failure reply carries a false flag and the integer code in place of a payload; the tests map
// code 2 to noOpenWindows and code 5 to tabNotFound.
void ActionEnvironment::enqueueFailureCode(int code) { host->enqueueReply(nlohmann::json::array({false, "124.0", code})); }

// Matches the frontmost-browser reply: a true flag, an empty second element, and the bundle id
// encoded as a JSON string.
void ActionEnvironment::enqueueFrontmost(const std::string& bundleIdentifier) {
    host->enqueueReply(nlohmann::json::array({true, "", nlohmann::json(bundleIdentifier).dump()}));
}

nlohmann::json entityJSON(const TargetContext& target) { return IntentValueTraits<TargetContext>::encode(target); }
nlohmann::json entityJSON(const BrowserTabEntity& tab) { return IntentValueTraits<BrowserTabEntity>::encode(tab); }
nlohmann::json entityJSON(const BrowserWindowEntity& window) {
    return IntentValueTraits<BrowserWindowEntity>::encode(window);
}

// Fills in only the id, title and URL; every other BrowserTabData field keeps its default.
BrowserTabEntity tabEntity(const TargetContext& target, const std::string& browserTabID, const std::string& title,
                           const std::string& url) {
    BrowserTabData data;
    data.tabID = browserTabID;
    data.tabTitle = title;
    data.tabURL = url;
    return makeBrowserTabEntity(data, target);
}

// Builds the entity through windowRecord and fromJSON, so it has the same shape a decoded script
// reply would give. If decoding fails, the test is marked failed and empty data is used.
BrowserWindowEntity windowEntity(const TargetContext& target, const std::string& browserWindowID,
                                 const std::string& title, bool isPrivate, bool isVisible) {
    auto decoded = BrowserWindowData::fromJSON(windowRecord(browserWindowID, title, isPrivate, isVisible));
    EXPECT_TRUE(decoded);
    return makeBrowserWindowEntity(decoded ? *decoded : BrowserWindowData{}, target);
}

BrowserTabEntity answeredTab(const IntentResult& result) { return answered<BrowserTabEntity>(result); }
std::vector<BrowserTabEntity> answeredTabs(const IntentResult& result) {
    return answered<std::vector<BrowserTabEntity>>(result);
}
BrowserWindowEntity answeredWindow(const IntentResult& result) { return answered<BrowserWindowEntity>(result); }
std::vector<BrowserWindowEntity> answeredWindows(const IntentResult& result) {
    return answered<std::vector<BrowserWindowEntity>>(result);
}

// Holds all nine fields a tab reply contains. Contents and selections are empty and isLoading is
// false unless the test sets them afterwards.
nlohmann::json tabRecord(const std::string& tabID, const std::string& title, const std::string& url, bool isPrivate) {
    return {{"htmlContent", ""},        {"isLoading", false}, {"isPrivate", isPrivate}, {"pageSelectionText", ""},
            {"pageSelectionHTML", ""},  {"tabID", tabID},     {"tabTitle", title},      {"tabURL", url},
            {"textContent", ""}};
}

nlohmann::json windowRecord(const std::string& windowID, const std::string& title, bool isPrivate, bool isVisible,
                            std::int64_t windowIndex) {
    // The single tab's id is the window id with "01" appended, so window "3" gets tab "301",
    // reported as active at index 1.
    const nlohmann::json tab = tabRecord(windowID + "01", title, "https://example.com/", isPrivate);
    return {{"activeTab", tab},         {"activeTabID", windowID + "01"}, {"activeTabIndex", 1},
            {"isPrivate", isPrivate},   {"isVisible", isVisible},         {"tabsList", nlohmann::json::array({tab})},
            {"windowID", windowID},     {"windowIndex", windowIndex},     {"windowTitle", title}};
}

// Gives nullptr both on success and when the failure is some other alternative of ActionFailure.
const NeedsValueError* needsValue(const std::expected<IntentResult, ActionFailure>& outcome) {
    return outcome ? nullptr : std::get_if<NeedsValueError>(&outcome.error());
}

const ActionError* actionErrorOf(const std::expected<IntentResult, ActionFailure>& outcome) {
    return outcome ? nullptr : std::get_if<ActionError>(&outcome.error());
}

// Gives short labels such as "AppleScriptRuntimeError.noOpenWindows" or "needsValue.targetTab".
// Any other failure is shown as its JSON dump.
std::string failureOf(const std::expected<IntentResult, ActionFailure>& outcome) {
    if (outcome) return "no failure";
    if (const auto* error = actionErrorOf(outcome)) return error->type + "." + error->code;
    if (const auto* needs = needsValue(outcome)) return "needsValue." + needs->parameter;
    return toJSON(outcome.error()).dump();
}

// Uses a fresh environment with nothing queued. Besides the parameter and dialog, it checks that
// no script reached the host and no activation was requested. Comparing optionals also checks that
// a missing dialog stays missing.
void expectAsksBeforeRunning(const std::string& action, const nlohmann::json& parameters, const std::string& parameter,
                             const std::optional<std::string>& dialog) {
    ActionEnvironment env;
    const auto outcome = env.run(action, parameters);
    const auto* error = needsValue(outcome);
    ASSERT_NE(error, nullptr) << failureOf(outcome);
    EXPECT_EQ(error->parameter, parameter);
    EXPECT_EQ(error->dialog ? std::optional(error->dialog->resolved()) : std::nullopt, dialog);
    EXPECT_TRUE(env.host->calls().empty());
    EXPECT_FALSE(env.shutdown->isActivationRequested());
}

// `reply` queues the host's answers before the run. Besides the error fields, it checks that no
// pause was recorded.
void expectFailsWithoutPausing(const std::function<void(ActionEnvironment&)>& reply, const std::string& action,
                               const nlohmann::json& parameters, const std::string& type, const std::string& code,
                               const std::string& message) {
    ActionEnvironment env;
    reply(env);
    const auto outcome = env.run(action, parameters);
    const auto* error = actionErrorOf(outcome);
    ASSERT_NE(error, nullptr) << failureOf(outcome);
    EXPECT_EQ(error->type, type);
    EXPECT_EQ(error->code, code);
    EXPECT_EQ(error->message, message);
    EXPECT_TRUE(env.pauses.empty());
}

// Reads the .js file next to the script with the same stem, so a/b/name.ext gives a/b/name.js. If
// that file can't be opened, the text stays empty.
std::string javascriptFileOf(const FakeScriptHost::Call& call) {
    std::ifstream file(call.scriptFile.parent_path() / (call.scriptFile.stem().string() + ".js"));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace navorel::testing
