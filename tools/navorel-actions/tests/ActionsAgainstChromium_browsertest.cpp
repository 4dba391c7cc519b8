// The front end and the application as a person runs them, against the
// headless Chromium the application starts in its own profile folder.
#include "Base64/Base64.h"
#include "BrowserHandling/TabDetailBounds.h"
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "DevTools/ChromiumProcess.h"
#include "support/ActionsSession.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const std::string chromium = "org.chromium.chromium";

// The processes whose command line names `profile`: a browser running in it.
std::vector<std::string> processesUsing(const std::filesystem::path& profile) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        const std::string commandLine{std::istreambuf_iterator<char>(file), {}};
        if (commandLine.find(profile.string()) != std::string::npos) found.push_back(entry.path().filename().string());
    }
    return found;
}

// A variable of a process's environment; empty when it has none.
std::string variableOf(const std::string& pid, const std::string& name) {
    std::istringstream environment(fileContents("/proc/" + pid + "/environ"));
    for (std::string entry; std::getline(environment, entry, '\0');) {
        if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
    }
    return {};
}

class ActionsAgainstChromium : public ::testing::Test {
protected:
    ActionsAgainstChromium() {
        pages.setPage("/alpha", {.body = "<title>Alpha</title><p>alpha</p>"});
        pages.setPage("/beta", {.body = "<title>Beta</title><p>beta</p>"});
        pages.setPage("/third", {.body = "<title>Third</title>"});
    }

    static json inTab(const json& tab, json parameters = json::object()) {
        parameters["targetContext"] = chromium;
        parameters["tabSelection"] = "specificTab";
        parameters["targetTab"] = tab;
        return parameters;
    }

    // A new tab showing the page, once the browser shows its title and the
    // page has loaded (the title is parsed before the body).
    json openTab(const std::string& path, const std::string& title) {
        const auto created = session.run("QxNv_Release_CreateTab", {{"targetContext", chromium}});
        EXPECT_EQ(created.status, 0) << created.err;
        const json tab = created.value();
        const auto opened = session.run("QxNv_Release_OpenInTab", {{"targetContext", chromium},
                                                                   {"targetSelection", "specificTab"},
                                                                   {"targetTab", tab},
                                                                   {"newURL", pages.url(path)}});
        EXPECT_EQ(opened.status, 0) << opened.err;
        EXPECT_TRUE(eventually([&] {
            const json shown = details(tab);
            return shown.value("title", "") == title && shown.value("isLoading", true) == false;
        }))
            << "the tab never showed " << title << ": " << details(tab).dump() << " of "
            << session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}}).out;
        return tab;
    }

    json details(const json& tab) {
        const auto run = session.run("QxNv_Release_GetDetailsOfTab", inTab(tab));
        return run.status == 0 && run.value().is_object() ? run.value() : json::object();
    }

    TestPageServer pages;
    ActionsSession session;
};

TEST_F(ActionsAgainstChromium, ATabKeepsItsIdentifierAfterTheApplicationQuitAndAClosedTabIsNotFound) {
    // A browser the application did not start itself outlives it: started
    // here, in the application's own profile folder, where it finds it.
    const auto executable = TestBrowser::chromiumExecutable();
    ASSERT_TRUE(executable);
    auto browser = ChromiumProcess::start(
        {.executable = *executable, .userDataDir = session.ownProfile(chromium), .headless = true});
    ASSERT_TRUE(browser) << browser.error();
    const json alpha = openTab("/alpha", "Alpha");
    const json doomed = openTab("/beta", "Beta");
    const auto closed = session.run("QxNv_Release_CloseTab", inTab(doomed));
    ASSERT_EQ(closed.status, 0) << closed.err;
    // A tab opened after the close must not answer to the closed one's identifier.
    openTab("/third", "Third");

    ASSERT_TRUE(session.quitApplication());

    EXPECT_EQ(details(alpha).value("title", ""), "Alpha");
    const auto gone = session.run("QxNv_Release_GetDetailsOfTab", inTab(doomed));
    EXPECT_EQ(gone.status, 1) << gone.out;
    EXPECT_EQ(gone.errorMessage(), "The requested tab could not be found");
}

TEST_F(ActionsAgainstChromium, AHeadlessBrowserTheApplicationStartedEndsWithIt) {
    openTab("/alpha", "Alpha");
    ASSERT_FALSE(processesUsing(session.ownProfile(chromium)).empty());

    ASSERT_TRUE(session.quitApplication());

    EXPECT_TRUE(eventually([&] { return processesUsing(session.ownProfile(chromium)).empty(); }))
        << processesUsing(session.ownProfile(chromium)).size() << " browser processes are left";
}

// As CI runners and sandboxes set them: a temporary folder whose path leaves
// no room for the browser's single-instance socket, and a runtime folder
// none for the application's.
TEST_F(ActionsAgainstChromium, UnderTemporaryAndRuntimeFoldersTooLongForSocketsAWorkflowRunsAndCleansUp) {
    const auto folderOfLength = [&](const std::string& name, std::size_t length) {
        const auto folder = session.root() / (name + std::string(length - session.root().native().size() - 1 - name.size(), 'x'));
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        return folder;
    };
    const auto temporary = folderOfLength("tmp-", 80);
    const auto runtime = folderOfLength("run-", 100);
    session.setVariable("TMPDIR", temporary.string());
    session.setVariable("XDG_RUNTIME_DIR", runtime.string());

    const json alpha = openTab("/alpha", "Alpha");
    EXPECT_EQ(details(alpha).value("title", ""), "Alpha");
    const auto browser = processesUsing(session.ownProfile(chromium));
    ASSERT_FALSE(browser.empty());
    const std::string browserTemporary = variableOf(browser.front(), "TMPDIR");
    EXPECT_NE(browserTemporary, temporary.string());
    EXPECT_TRUE(std::filesystem::is_directory(browserTemporary)) << browserTemporary;
    // The application and the front end met in a short folder recorded in
    // the settings, which stays for the next start: the test removes it.
    std::string meetingPlace;
    std::getline(std::istringstream(fileContents(session.root() / "config" / "navorel" / "runtime-folder")), meetingPlace);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(meetingPlace) / "actions.sock")) << meetingPlace;

    ASSERT_TRUE(session.quitApplication());
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(browserTemporary); }))
        << "the browser's folder " << browserTemporary << " outlived it";
    if (!meetingPlace.empty()) std::filesystem::remove_all(meetingPlace);
}

TEST_F(ActionsAgainstChromium, ATabGoesInByItsIdentifierOnTheCommandLine) {
    const json alpha = openTab("/alpha", "Alpha");
    const auto byIdentifier = [&](const std::string& identifier) {
        return session.runProgram({NAVOREL_ACTIONS, "run", "GetDetailsOfTab", "--param", "targetContext=" + chromium,
                                   "--param", "tabSelection=specificTab", "--param", "targetTab=" + identifier});
    };
    const auto found = byIdentifier(alpha["fullID"].get<std::string>());
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.value()["title"], "Alpha");
    EXPECT_EQ(found.value()["fullID"], alpha["fullID"]);

    const auto unknownBrowser = byIdentifier("org.example.nothing:" + alpha["id"].get<std::string>());
    EXPECT_EQ(unknownBrowser.status, 2) << unknownBrowser.err;
    EXPECT_NE(unknownBrowser.errorMessage().find("no BrowserTabEntity has the identifier"), std::string::npos)
        << unknownBrowser.err;
}

TEST_F(ActionsAgainstChromium, AnActionWhoseClickLoadsAnotherPageSucceeds) {
    // Another site, so the browser swaps the page's renderer on the way.
    const std::string elsewhere = "http://localhost:" + std::to_string(pages.port()) + "/third";
    pages.setPage("/start", {.body = "<title>Start</title><a href=\"" + elsewhere + "?via=link\">Onward</a>"
                                     "<button id=go onclick=\"location.href='" + elsewhere + "?via=button'\">Go</button>"
                                     "<form action=\"" + elsewhere + "\"><input type=text name=via></form>"});
    struct Case {
        std::string action;
        json parameters;
        std::string landsOn;
    };
    const std::vector<Case> cases{
        {"QxNv_Release_ClickElement", {{"cssSelector", "#go"}}, elsewhere + "?via=button"},
        {"QxNv_Release_ClickLink", {{"label", "Onward"}}, elsewhere + "?via=link"},
        {"QxNv_Release_SetFormFieldValue",
         {{"formFieldSelection", "elementNameAttribute"}, {"targetField", "via"}, {"newValue", "form"},
          {"shouldSubmitParentForm", true}},
         elsewhere + "?via=form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const json tab = openTab("/start", "Start");
        const auto run = session.run(c.action, inTab(tab, c.parameters));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(eventually([&] { return details(tab).value("url", "") == c.landsOn; }));
    }
}

TEST_F(ActionsAgainstChromium, APageTitleThatIsNotUnicodeIsReadAtOnce) {
    pages.setPage("/lone", {.body = "<title>x</title><script>document.title = 'a' + String.fromCharCode(0xD800) + "
                                    "'b'</script>"});
    const json tab = openTab("/alpha", "Alpha");
    const auto opened = session.run("QxNv_Release_OpenInTab", {{"targetContext", chromium},
                                                               {"targetSelection", "specificTab"},
                                                               {"targetTab", tab},
                                                               {"newURL", pages.url("/lone")}});
    ASSERT_EQ(opened.status, 0) << opened.err;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([&] { return details(tab).value("title", "") == "a\xEF\xBF\xBD" "b"; }));
    // Each read answers at once instead of waiting out its time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    const auto javascript = session.run("QxNv_Release_RunJavascriptInTab",
                                        inTab(tab, {{"jsCode", "return document.title"}}));
    ASSERT_EQ(javascript.status, 0) << javascript.err;
    EXPECT_NE(javascript.value().dump().find("a\xEF\xBF\xBD" "b"), std::string::npos) << javascript.out;
}

// Eleven megabytes of paragraphs, all selected: a page whose text alone
// passes each text's bound, so each text of the answer is cut to its bound
// and says so, and together they fill the whole answer's bound.
TEST_F(ActionsAgainstChromium, TheDetailsOfAHugeSelectedPageAreCutToTheirBoundsAndSaySo) {
    std::string body = "<title>Large</title><script>addEventListener('load', () => "
                       "{ getSelection().selectAllChildren(document.body); document.title = 'Selected'; })</script>";
    const TabDetailBounds bounds;
    while (body.size() < bounds.memberBytes + bounds.memberBytes * 3 / 8) {
        body += "<p>Paragraph of a large page, with words enough to wrap over a line or two in a window.</p>\n";
    }
    pages.setPage("/large", {.body = body});
    const json tab = openTab("/alpha", "Alpha");
    const auto opened = session.run("QxNv_Release_OpenInTab", {{"targetContext", chromium},
                                                               {"targetSelection", "specificTab"},
                                                               {"targetTab", tab},
                                                               {"newURL", pages.url("/large")}});
    ASSERT_EQ(opened.status, 0) << opened.err;
    const auto selected = [&] {
        const auto listed = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}});
        for (const auto& each : listed.value()) {
            if (each.value("fullID", "") == tab.value("fullID", "") && each.value("title", "") == "Selected") return true;
        }
        return false;
    };
    // Megabytes take Chromium a while to lay out on a busy machine.
    ASSERT_TRUE(eventually(selected, 100s)) << "the large page never loaded";

    const auto run = session.run("QxNv_Release_GetDetailsOfTab", inTab(tab));
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 500);
    const json details = run.value();
    for (const char* member : {"selectionText", "selectionMD", "textContent", "htmlDocument"}) {
        SCOPED_TRACE(member);
        ASSERT_TRUE(details[member].is_string());
        const std::string& text = details[member].get_ref<const std::string&>();
        EXPECT_LE(text.size(), bounds.memberBytes);
        // Markdown closes the mark's paragraph with a blank line.
        const std::string_view end = std::string_view(text).substr(0, text.find_last_not_of('\n') + 1);
        EXPECT_TRUE(end.ends_with(" bytes kept)]")) << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
    }
    EXPECT_TRUE(details["selectionText"].get<std::string>().starts_with("Paragraph of a large page"));
    if (details.contains("selectionRTFD") && !details["selectionRTFD"].is_null()) {
        const auto rtf = base64Decoded(details["selectionRTFD"].value("data", ""));
        ASSERT_TRUE(rtf);
        EXPECT_NE(rtf->find("Cut here"), std::string::npos);
    }
    // The front end prints the answer as it came, with a line feed; JSON
    // escapes each line feed of the texts.
    EXPECT_LE(run.out.size(), bounds.wholeBytes + bounds.wholeBytes / 20);
}

TEST_F(ActionsAgainstChromium, ListingTheTabsOrWindowsOfABrowserThatCannotStartFailsAsReadingATabDoes) {
    // A file where the browser's profile folder would be: it cannot be started there.
    std::filesystem::create_directories(session.ownProfile(chromium).parent_path());
    std::ofstream(session.ownProfile(chromium)) << "no folder\n";

    const auto details = session.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", chromium}});
    ASSERT_EQ(details.status, 1) << details.out;
    for (const auto* action : {"QxNv_Release_GetListOfTabs", "QxNv_Release_GetListOfWindows"}) {
        SCOPED_TRACE(action);
        const auto listed = session.run(action, {{"targetContext", chromium}});
        EXPECT_EQ(listed.status, details.status) << listed.out;
        EXPECT_EQ(listed.out, "");
        EXPECT_EQ(listed.err, details.err);
    }
}

} // namespace
