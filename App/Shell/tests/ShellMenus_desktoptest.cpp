// The application's menus under a private X server without a tray: each
// command runs its operation, and the support report that the Help menu
// writes carries the application's sections and no page content.
#include "Shell/CommandMenus.h"
#include "Shell/MenuCommands.h"
#include "Shell/SupportReportSources.h"

#include "AppDetails/AppDetails.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "DesktopServices/UserFolders.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Diagnosing/DiagnosticsReportSources.h"
#include "RunningAppleScript/Scriptacular.h"
#include "State/UserDefaultsManager.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/XvfbServer.h"
#include "UserDefaults/UserDefaults.h"
#include "Workspace/FakeWorkspace.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace navorel;
namespace fs = std::filesystem;

namespace {

class ShellMenusTest : public ::testing::Test {
protected:
    // Starts one X server for the whole suite and points Qt's xcb platform at it, with a runtime
    // directory of its own. When the server fails to start, no application is made, and each test
    // then fails in SetUp with the server's error.
    static void SetUpTestSuite() {
        server = new std::expected<XvfbServer, std::string>(XvfbServer::start());
        if (!*server) return;
        std::string pattern = (fs::temp_directory_path() / "navorel-shell-runtime-XXXXXX").string();
        runtime = new fs::path(::mkdtemp(pattern.data()));
        // It is static so the environment changes last until the process ends, past every test.
        static ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", runtime->string());
        environment.set("DISPLAY", (*server)->display());
        environment.set("QT_QPA_PLATFORM", "xcb");
        // QApplication keeps references to argc and argv, so they must outlive it, and static
        // storage ensures that.
        static int argc = 1;
        static char name[] = "navorel-shell-test";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        // The application is deleted before the server it is connected to.
        delete application;
        application = nullptr;
        delete server;
        server = nullptr;
        if (runtime) {
            std::error_code ignored;
            fs::remove_all(*runtime, ignored);
            delete runtime;
            runtime = nullptr;
        }
    }

    void SetUp() override {
        // A null application means the server failed to start, so the server's error text is
        // reported.
        if (!application) FAIL() << server->error();
        std::string pattern = (fs::temp_directory_path() / "navorel-shell-XXXXXX").string();
        desktop = ::mkdtemp(pattern.data());
        // Each test gets a fresh desktop folder through the fake user folders. The support report
        // is expected to be written there.
        folders->desktops = {desktop};
    }
    void TearDown() override {
        // Clears the shared diagnostics manager, so the next test's makeSharedDiagnosticsManager
        // creates one with that test's overrides.
        DiagnosticsManager::setShared(nullptr);
        std::error_code ignored;
        if (!desktop.empty()) fs::remove_all(desktop, ignored);
    }

    // The item of the menu bar's menus with this title.
    static QAction* item(QMenuBar& bar, const QString& title) {
        // Looks only one level deep, in the menus the bar holds. Top-level entries without a menu
        // are skipped.
        for (QAction* menu : bar.actions()) {
            if (!menu->menu()) continue;
            for (QAction* action : menu->menu()->actions())
                if (action->text() == title) return action;
        }
        return nullptr;
    }

    // Runs `body` as the main executor does, with what it posts.
    void onMain(const std::function<void()>& body) {
        // Draining after the post also runs whatever body itself posts, such as the work an action
        // starts.
        main->post(body);
        main->drain();
    }

    inline static std::expected<XvfbServer, std::string>* server = nullptr;
    inline static QApplication* application = nullptr;
    inline static fs::path* runtime = nullptr;

    fs::path desktop;
    // Each member's value is declared just before the override that installs it, so the override
    // is built with that value. The overrides last for one test.
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    DependencyOverride<MainExecutorKey> mainOverride{main};
    std::shared_ptr<FakeUserFolders> folders = std::make_shared<FakeUserFolders>();
    DependencyOverride<UserFoldersKey> foldersOverride{folders};
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    DependencyOverride<UserDefaultsKey> defaultsOverride{std::make_shared<FakeUserDefaults>()};
};

TEST_F(ShellMenusTest, EachCommandRunsItsOperation) {
    std::vector<std::string> ran;
    ShellHooks hooks;
    hooks.showMainWindowOnHome = [&] { ran.push_back("showMainWindowOnHome"); };
    hooks.checkForUpdatesByUser = [&] { ran.push_back("checkForUpdatesByUser"); };
    std::unique_ptr<QMenuBar> bar(makeMenuBar(makeMenuCommands(hooks)));

    struct Case {
        QString title;
        std::vector<std::string> operations;
        std::vector<std::string> openedURLs;
    };
    // The test expects each opened link to be the site path followed by a ref query naming the
    // application's identifier.
    const std::string ref = "?ref=" + AppDetails::idString();
    const Case cases[] = {
        {QStringLiteral("Show main window"), {"showMainWindowOnHome"}, {}},
        {QStringLiteral("Check for Updates \u2026"), {"checkForUpdatesByUser"}, {}},
        {QStringLiteral("Visit website"), {}, {"https://fernquill.com/navorel" + ref}},
        {QStringLiteral("Visit Loomvault"), {}, {"https://fernquill.com/navorel/actions" + ref}},
        {QStringLiteral("Visit Workflow Library"), {}, {"https://fernquill.com/navorel/workflows" + ref}},
        {QStringLiteral("Version history / Changelog"), {}, {"https://fernquill.com/navorel/changes" + ref}},
    };
    for (const auto& c : cases) {
        ran.clear();
        // Only addresses opened by this item count, because the fake workspace's list keeps
        // growing across cases.
        const auto openedBefore = workspace->openedURLs().size();
        QAction* action = item(*bar, c.title);
        ASSERT_NE(action, nullptr) << c.title.toStdString();
        // Triggering through the queue executor lets hooks and link openings finish before the
        // checks run.
        onMain([action] { action->trigger(); });
        EXPECT_EQ(ran, c.operations) << c.title.toStdString();
        const auto opened = workspace->openedURLs();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + openedBefore, opened.end()), c.openedURLs)
            << c.title.toStdString();
    }
}

TEST_F(ShellMenusTest, HelpMenuHoldsThreeLinksADividerOneLinkADividerAndTheContactItem) {
    std::unique_ptr<QMenuBar> bar(makeMenuBar(makeMenuCommands({})));
    // The Help menu is the bar's last menu.
    QMenu* help = bar->actions().back()->menu();
    ASSERT_NE(help, nullptr);
    QStringList shape;
    // Separators are written as "-" so the order of items and dividers is compared as one string.
    for (QAction* action : help->actions()) shape << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(shape.join(QStringLiteral("|")).toStdString(),
              "Visit website|Visit Loomvault|Visit Workflow Library|-|Version history / Changelog|-|Contact the author");
}

TEST_F(ShellMenusTest, TrayIconIsLeftOutWhereTheDesktopHasNoTrayAndEmptyHooksDoNothing) {
    // The private X server has no tray, so the icon is not shown. The empty hooks let the item
    // below be triggered with nothing to run.
    ShellTrayIcon tray(makeMenuCommands({}), {});
    EXPECT_FALSE(tray.isShown());
    std::unique_ptr<QMenuBar> bar(makeMenuBar(makeMenuCommands({})));
    onMain([&] { item(*bar, QStringLiteral("Show main window"))->trigger(); });
    // The combined menu must carry items from each of the three menus.
    auto combined = makeCombinedMenu(makeMenuCommands({}));
    QStringList titles;
    for (QAction* action : combined->actions()) titles << action->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Check for Updates \u2026")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Show main window")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Contact the author")));
}

TEST_F(ShellMenusTest, SupportReportFromTheMenuHasEverySectionAndNoPagePayload) {
    // The live report builder is used, so the file checked below is a full report rather than a
    // fake one.
    DependencyOverride<DiagnosticsReportBuilderKey> builder{DiagnosticsReportBuilderKey::liveValue()};
    const TargetContext chrome("com.google.chrome", "Google Chrome");
    // The shared manager is made first. Then the browser is marked granted, and a successful
    // script reply with version 124.0 and page text is parsed. This gives the report a stored
    // browser row and a script result.
    onMain([&] {
        makeSharedDiagnosticsManager();
        UserDefaultsManager::shared().setAssistiveAccess(AssistiveAccessStatus::granted, chrome);
        // A script run answers page text, as reading a page does.
        ASSERT_TRUE(Scriptacular::parseScriptResult(
            nlohmann::json::array({true, "124.0", "\"PAGE-SECRET form value 4711\""}), chrome));
    });
    std::unique_ptr<QMenuBar> bar(makeMenuBar(makeMenuCommands({})));
    QAction* contact = item(*bar, QStringLiteral("Contact the author"));
    ASSERT_NE(contact, nullptr);

    onMain([contact] { contact->trigger(); });

    const fs::path report = desktop / DiagnosticsManager::reportFilename(AppDetails::name());
    // The report may appear only after the trigger returns, so the test polls for the file on the
    // fake desktop.
    ASSERT_TRUE(navorel::testing::eventually([&] { return fs::exists(report); }));
    std::stringstream html;
    html << std::ifstream(report).rdbuf();
    const std::string text = html.str();
    // The expected fragments come from both report sections and from the recorded script result.
    for (const char* expected : {"App State", "Is all assistive access granted", "Browsers", "Google Chrome",
                                 "124.0, assistive access: granted", "Success?: true"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    // Neither part of the page text may reach the report.
    EXPECT_EQ(text.find("PAGE-SECRET"), std::string::npos);
    EXPECT_EQ(text.find("4711"), std::string::npos);
}

} // namespace
