#include "Updater/UpdateWindow.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace navorel;

namespace {

class UpdateWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "updater-tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }

    LiveUpdateWindow window{"Navorel"};
    std::vector<UpdateChoice> choices;

    FeedItem item(bool critical, bool informationOnly) {
        FeedItem made;
        made.versionString = "200";
        made.displayVersionString = "2.0";
        made.isCriticalUpdate = critical;
        made.isInformationOnlyUpdate = informationOnly;
        made.itemDescription = "<b>Faster</b> tabs <img src=\"file:///etc/hostname\">";
        return made;
    }

    void show(const FeedItem& shown) {
        window.showUpdate(shown, "1.0", [this](UpdateChoice choice) { choices.push_back(choice); });
    }

    QPushButton* button(const char* name) const {
        auto* open = window.window();
        return open ? open->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
};

} // namespace

TEST_F(UpdateWindowTest, OffersInstallOrLearnMoreAndLaterOnlyWhenNotCritical) {
    struct Case {
        const char* name;
        bool critical;
        bool informationOnly;
        const char* accept;
        UpdateChoice acceptChoice;
        bool offersLater;
    };
    const Case cases[] = {
        {"plain", false, false, "install", UpdateChoice::install, true},
        {"critical", true, false, "install", UpdateChoice::install, false},
        {"information-only", false, true, "learnMore", UpdateChoice::learnMore, true},
        {"critical information", true, true, "learnMore", UpdateChoice::learnMore, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choices.clear();
        show(item(c.critical, c.informationOnly));
        ASSERT_TRUE(window.isShowing());
        EXPECT_EQ(button("remindLater") != nullptr, c.offersLater);
        EXPECT_EQ(button(c.informationOnly ? "install" : "learnMore"), nullptr);
        ASSERT_NE(button(c.accept), nullptr);
        button(c.accept)->click();
        EXPECT_EQ(choices, std::vector<UpdateChoice>{c.acceptChoice});
        EXPECT_FALSE(window.isShowing());
    }
}

TEST_F(UpdateWindowTest, ReleaseNotesShowAsTextAndClosingMeansLater) {
    show(item(false, false));
    auto* notes = window.window()->findChild<QTextBrowser*>(QStringLiteral("releaseNotes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->toPlainText().toStdString(), "<b>Faster</b> tabs <img src=\"file:///etc/hostname\">");
    window.window()->reject();
    window.bringToFront();
    EXPECT_EQ(choices, std::vector<UpdateChoice>{UpdateChoice::remindLater});
    EXPECT_FALSE(window.isShowing());
}

TEST_F(UpdateWindowTest, AMessageAnswersOnceWhenDismissed) {
    int dismissed = 0;
    window.showMessage("You're up to date!", "You're running the newest version available.", [&] { ++dismissed; });
    ASSERT_TRUE(window.isShowing());
    auto* box = qobject_cast<QMessageBox*>(window.window());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Ok)->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(window.isShowing());
}
