#include "support/WindowActionEnvironment.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "Catalog/ActionCatalog.h"
#include "State/SharedKeys.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace navorel::testing {

namespace {

class InstalledBrowsersEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->install("com.google.chrome", "/usr/share/applications/google-chrome.desktop", "Google Chrome");
        workspace->install("com.brave.browser", "/usr/share/applications/brave-browser.desktop", "Brave Browser");
        workspace->install("com.apple.safari", "/usr/share/applications/safari.desktop", "Safari");
        workspace->install("org.chromium.chromium", "/usr/share/applications/chromium.desktop", "Chromium");
        DependencyOverride<WorkspaceKey> installed(workspace);
        installedSupportedBrowsers();
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new InstalledBrowsersEnvironment);

std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "navorel-windowactions-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

} // namespace

WindowActionEnvironment::WindowActionEnvironment()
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
          pauses.push_back(seconds);
          namesAtPause.push_back(storedNames());
      }) {
    registerAllActions(registry);
}

WindowActionEnvironment::~WindowActionEnvironment() {
    std::error_code ignored;
    std::filesystem::remove_all(scriptsFolder_, ignored);
}

std::expected<IntentResult, ActionFailure> WindowActionEnvironment::run(const std::string& action,
                                                                        const nlohmann::json& parameters) const {
    return runAction(registry, action, parameters);
}

void WindowActionEnvironment::enqueueSuccess(const nlohmann::json& payload) {
    host->enqueueReply(nlohmann::json::array({true, "124.0", payload.dump()}));
}

void WindowActionEnvironment::enqueueFailureCode(int code) {
    host->enqueueReply(nlohmann::json::array({false, "124.0", code}));
}

void WindowActionEnvironment::enqueueFrontmost(const std::string& bundleIdentifier) {
    host->enqueueReply(nlohmann::json::array({true, "", nlohmann::json(bundleIdentifier).dump()}));
}

std::map<std::string, std::string> WindowActionEnvironment::storedNames() const { return givenWindowNames().get(); }

nlohmann::json entityJSON(const TargetContext& target) { return IntentValueTraits<TargetContext>::encode(target); }
nlohmann::json entityJSON(const BrowserWindowEntity& window) {
    return IntentValueTraits<BrowserWindowEntity>::encode(window);
}

BrowserWindowEntity windowEntity(const TargetContext& target, const std::string& browserWindowID,
                                 const std::string& title, bool isPrivate, bool isVisible) {
    auto decoded = BrowserWindowData::fromJSON(windowRecord(browserWindowID, title, isPrivate, isVisible));
    EXPECT_TRUE(decoded);
    return makeBrowserWindowEntity(decoded ? *decoded : BrowserWindowData{}, target);
}

nlohmann::json windowRecord(const std::string& windowID, const std::string& title, bool isPrivate, bool isVisible,
                            std::int64_t windowIndex) {
    const nlohmann::json tab = {{"htmlContent", ""},       {"isLoading", false},        {"isPrivate", isPrivate},
                                {"pageSelectionText", ""}, {"pageSelectionHTML", ""},   {"tabID", windowID + "01"},
                                {"tabTitle", title},       {"tabURL", "https://example.com/"}, {"textContent", ""}};
    return {{"activeTab", tab},         {"activeTabID", windowID + "01"}, {"activeTabIndex", 1},
            {"isPrivate", isPrivate},   {"isVisible", isVisible},         {"tabsList", nlohmann::json::array({tab})},
            {"windowID", windowID},     {"windowIndex", windowIndex},     {"windowTitle", title}};
}

BrowserWindowEntity answeredWindow(const IntentResult& result) {
    auto window = IntentValueTraits<BrowserWindowEntity>::decode(result.value().value());
    EXPECT_TRUE(window) << window.error();
    return window ? *window : BrowserWindowEntity{};
}

std::vector<BrowserWindowEntity> answeredWindows(const IntentResult& result) {
    auto windows = IntentValueTraits<std::vector<BrowserWindowEntity>>::decode(result.value().value());
    EXPECT_TRUE(windows) << windows.error();
    return windows ? *windows : std::vector<BrowserWindowEntity>{};
}

std::string failureOf(const std::expected<IntentResult, ActionFailure>& outcome) {
    if (outcome) return "no failure";
    if (const auto* error = std::get_if<ActionError>(&outcome.error())) return error->type + "." + error->code;
    if (const auto* needs = std::get_if<NeedsValueError>(&outcome.error())) return "needsValue." + needs->parameter;
    return toJSON(outcome.error()).dump();
}

} // namespace navorel::testing
