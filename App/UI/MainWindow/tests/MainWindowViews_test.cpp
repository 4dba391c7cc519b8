/*
 * Drives real widgets through fake services that record every call. Each test gets a private
 * runtime folder and a fake UserDefaults store. Permissions are set by writing browser states and
 * recomputing AppState, which notifies the tabs as it would in the application.
 */
#include "MainWindow/AboutTab.h"
#include "MainWindow/DocsTab.h"
#include "MainWindow/HomeTab.h"
#include "MainWindow/MainWindow.h"

#include "AppDetails/AppDetails.h"
#include "CustomViews/RefLink.h"
#include "MarkdownExtensions/MarkdownView.h"
#include "Dependencies/DependencyValues.h"
#include "QtTestSupport/QtTestApplication.h"
#include "State/AppState.h"
#include "State/SharedKeys.h"
#include "UserDefaults/UserDefaults.h"

#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace navorel;

namespace {

class MainWindowViewsTest : public ::testing::Test {
protected:
    PrivateRuntimeFolder runtime;
    // The override makes UserDefaults lookups reach this fake store for as long as the fixture
    // lives.
    std::shared_ptr<FakeUserDefaults> store = std::make_shared<FakeUserDefaults>();
    DependencyOverride<UserDefaultsKey> storeOverride{store};
    std::vector<std::pair<std::string, std::string>> opened;
    int setups = 0;
    int changelogs = 0;
    int reports = 0;
    int programFolders = 0;

    void SetUp() override {
        ensureQtApplication();
        // Every test starts without permissions, so the home tab shows its setup face.
        setPermissions(false);
    }

    // Each fake records its call: URL and ref pairs go into opened, and the others bump counters.
    MainWindowServices services() {
        MainWindowServices services;
        services.openURL = [this](const std::string& url, const std::string& ref) { opened.emplace_back(url, ref); };
        services.openSetup = [this] { ++setups; };
        services.showChangelog = [this] { ++changelogs; };
        services.shareDiagnosticReport = [this] { ++reports; };
        services.showProgramsFolder = [this] { ++programFolders; };
        return services;
    }

    // Not granted writes one browser entry with unknown assistive access; granted writes an empty
    // map. The recompute then notifies the observers.
    void setPermissions(bool granted) {
        BrowserStates states;
        if (!granted) states["com.google.chrome"].assistiveAccess = AssistiveAccessStatus::unknown;
        browserStatesKey().set(states);
        AppState::shared().recomputeAllPermissionsGranted();
    }
};

std::string ref() { return "ref=" + AppDetails::idString(); }

} // namespace

TEST_F(MainWindowViewsTest, HomeSwitchesFacesAsThePermissionsChange) {
    HomeTab home(services());
    home.show();
    EXPECT_FALSE(home.showsSetUpFace());
    EXPECT_TRUE(home.setupButton()->isVisible());
    EXPECT_FALSE(home.requiredMessage()->toPlainText().contains("**"));
    // This first click counts as one of the two setups checked below.
    home.setupButton()->click();

    setPermissions(true);
    EXPECT_TRUE(home.showsSetUpFace());
    EXPECT_TRUE(home.rerunButton()->isVisible());
    home.rerunButton()->click();
    home.programsButton()->click();
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(programFolders, 1);
    // None of the home tab's buttons goes through openURL.
    EXPECT_TRUE(opened.empty());

    setPermissions(false);
    EXPECT_FALSE(home.showsSetUpFace());
}

TEST_F(MainWindowViewsTest, DocsShowsTheFixedSectionThenTheFileSections) {
    struct Case {
        std::vector<ExternalLinkSection> sections;
        std::vector<std::string> headers;
        std::size_t links;
    };
    const std::vector<Case> cases{
        {{}, {"Support & Help"}, 3},
        {{{"Basics", {{"Ärger & \"Hilfe\"", "https://docs.example/a?x=1"}}}, {"Empty", {}}},
         {"Support & Help", "Documentation: Basics", "Documentation: Empty"},
         4},
    };
    for (const auto& c : cases) {
        DocsTab docs(c.sections, services());
        EXPECT_EQ(docs.sectionHeaders(), c.headers);
        const auto links = docs.links();
        ASSERT_EQ(links.size(), c.links);
        for (auto* link : links) EXPECT_TRUE(link->link().url.ends_with(ref())) << link->link().url;
        if (c.links == 4) {
            EXPECT_EQ(links[3]->link().title, "Ärger & \"Hilfe\"");
            EXPECT_EQ(links[3]->link().url, "https://docs.example/a?x=1&" + ref());
        }
        // One contact click per case makes two reports.
        docs.contactButton()->click();
    }
    EXPECT_EQ(reports, 2);
}

TEST_F(MainWindowViewsTest, AboutLinksCarryRefAndItsButtonsReachTheirServices) {
    AboutTab about(services());
    EXPECT_EQ(about.nameLabel()->text().toStdString(), AppDetails::name());
    EXPECT_EQ(about.versionLabel()->text().toStdString(), AppDetails::versionWithBuild());
    const auto links = about.links();
    ASSERT_EQ(links.size(), 3u);
    for (auto* link : links) EXPECT_TRUE(link->link().url.ends_with("?" + ref())) << link->link().url;

    about.whatsNewButton()->click();
    about.whatsNewButton()->click();
    EXPECT_EQ(changelogs, 2);
    about.contactButton()->click();
    EXPECT_EQ(reports, 1);

    std::vector<std::string> titles;
    for (auto* button : about.socialButtons()) {
        titles.push_back(button->text().toStdString());
        button->click();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Website", "Bluesky", "Mastodon"}));
    ASSERT_EQ(opened.size(), 3u);
    // Social buttons pass the identifier to openURL as a separate ref argument instead of adding
    // it to the URL.
    EXPECT_EQ(opened[0], std::make_pair(std::string("https://fernquill.com/navorel"), AppDetails::idString()));
    EXPECT_EQ(opened[2], std::make_pair(std::string("https://fernquill.com/-mastodon"), AppDetails::idString()));
}

TEST_F(MainWindowViewsTest, ShowingSelectsTheTabAndSizesTheWindowKeepingItsTop) {
    // The stored tab starts at about, so show(home) is a real change that observers see.
    AppState::shared().setSelectedTab(RootViewTab::about);
    int presentations = 0;
    MainWindow main(services(), [&] { ++presentations; });
    std::vector<RootViewTab> selections;
    auto subscription = AppState::shared().observeSelectedTab([&](RootViewTab tab) { selections.push_back(tab); });

    main.show(RootViewTab::home);
    QWidget* window = main.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "main");
    EXPECT_EQ(window->windowTitle().toStdString(), AppDetails::name());
    // window->size() is the content size, which here equals home's preferred 620×500.
    EXPECT_EQ(window->size(), QSize(620, 500));
    auto* tabs = main.rootView()->tabs();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), "Setup");
    EXPECT_EQ(main.rootView()->buildTag(), nullptr);
    const QRect before = window->frameGeometry();

    main.show(RootViewTab::docsLinks);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(window->size(), QSize(620, 650));
    EXPECT_EQ(window->frameGeometry().top(), before.top());
    EXPECT_EQ(window->frameGeometry().center().x(), before.center().x());

    // The tab already selected changes nothing in the state, yet the window
    // still comes forward.
    main.show(RootViewTab::docsLinks);
    // Re-showing docsLinks added no selection, yet all three shows presented the application.
    EXPECT_EQ(selections, (std::vector<RootViewTab>{RootViewTab::home, RootViewTab::docsLinks}));
    EXPECT_EQ(presentations, 3);

    // Choosing a tab in the tab bar sizes the window too.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(AppState::shared().selectedTab(), RootViewTab::about);
    EXPECT_EQ(window->size(), QSize(620, 500));

    setPermissions(true);
    EXPECT_EQ(tabs->tabText(0), "Home");

    window->close();
    EXPECT_FALSE(window->isVisible());
    // Showing after close reuses the same hidden window instead of making a new one.
    main.show(RootViewTab::home);
    EXPECT_EQ(main.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 0);

    main.show(RootViewTab::docsLinks, /*center=*/true);
    const QRect visible = window->screen()->availableGeometry();
    // A tolerance of one pixel allows for integer halving when centring.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - visible.center().x()), 1);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - visible.center().y()), 1);
}
