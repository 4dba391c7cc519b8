#include "support/ActionEnvironment.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "Catalog/ActionCatalog.h"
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
        workspace->install("org.gnome.gedit", "/usr/share/applications/org.gnome.gedit.desktop", "gedit");
        DependencyOverride<WorkspaceKey> installed(workspace);
        installedSupportedBrowsers();
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new InstalledBrowsersEnvironment);

std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "navorel-tabactions-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

} // namespace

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
      pauseOverride_([this](double seconds) { pauses.push_back(seconds); }) {
    registerAllActions(registry);
}

ActionEnvironment::~ActionEnvironment() {
    std::error_code ignored;
    std::filesystem::remove_all(scriptsFolder_, ignored);
}

std::expected<IntentResult, ActionFailure> ActionEnvironment::run(const std::string& action,
                                                                  const nlohmann::json& parameters) const {
    return runAction(registry, action, parameters);
}

void ActionEnvironment::enqueueSuccess(const nlohmann::json& payload) {
    host->enqueueReply(nlohmann::json::array({true, "124.0", payload.dump()}));
}

void ActionEnvironment::enqueueFailureCode(int code) { host->enqueueReply(nlohmann::json::array({false, "124.0", code})); }

nlohmann::json entityJSON(const TargetContext& target) { return IntentValueTraits<TargetContext>::encode(target); }
nlohmann::json entityJSON(const BrowserTabEntity& tab) { return IntentValueTraits<BrowserTabEntity>::encode(tab); }
nlohmann::json entityJSON(const BrowserWindowEntity& window) {
    return IntentValueTraits<BrowserWindowEntity>::encode(window);
}

BrowserTabEntity tabEntity(const TargetContext& target, const std::string& browserTabID, const std::string& title,
                           const std::string& url) {
    BrowserTabData data;
    data.tabID = browserTabID;
    data.tabTitle = title;
    data.tabURL = url;
    return makeBrowserTabEntity(data, target);
}

BrowserWindowEntity windowEntity(const TargetContext& target, const std::string& browserWindowID) {
    BrowserWindowData data;
    data.windowID = browserWindowID;
    data.windowIndex = 1;
    data.activeTabIndex = 1;
    data.activeTab.tabID = "1";
    data.tabsList = {data.activeTab};
    return makeBrowserWindowEntity(data, target);
}

BrowserTabEntity answeredTab(const IntentResult& result) {
    auto tab = IntentValueTraits<BrowserTabEntity>::decode(result.value().value());
    EXPECT_TRUE(tab) << tab.error();
    return tab ? *tab : BrowserTabEntity{};
}

std::vector<BrowserTabEntity> answeredTabs(const IntentResult& result) {
    auto tabs = IntentValueTraits<std::vector<BrowserTabEntity>>::decode(result.value().value());
    EXPECT_TRUE(tabs) << tabs.error();
    return tabs ? *tabs : std::vector<BrowserTabEntity>{};
}

nlohmann::json tabRecord(const std::string& tabID, const std::string& title, const std::string& url, bool isPrivate) {
    return {{"htmlContent", ""},        {"isLoading", false}, {"isPrivate", isPrivate}, {"pageSelectionText", ""},
            {"pageSelectionHTML", ""},  {"tabID", tabID},     {"tabTitle", title},      {"tabURL", url},
            {"textContent", ""}};
}

} // namespace navorel::testing
