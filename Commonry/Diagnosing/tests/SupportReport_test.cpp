/*
 * Drives the manager's report sharing against fakes for every service it uses. These are a
 * per-test desktop folder, a fake builder, queue executors for the main thread and the timer, a
 * sandbox flag, save panel, file viewer, mail service, alert presenter, a workspace that records
 * opened feedback URLs, and error reporting. Each test calls shareDiagnosticReport or
 * shareReportViaEmail and checks the written file and the mail. It also checks the feedback
 * bodies, log lines, error captures and the reminder alert. Cases cover the filename, replacing an
 * old file, failed generation, a cancelled or renamed save, failed writes, a link at the
 * destination, missing or unstartable mail, failed log set-up and escaping.
 */
#include "Diagnosing/DiagnosticsManager.h"
#include "Diagnosing/DiagnosticsReportSources.h"

#include "AppDetails/AppDetails.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "DesktopServices/AlertPresenter.h"
#include "DesktopServices/FileViewer.h"
#include "DesktopServices/MailComposeService.h"
#include "DesktopServices/SavePanel.h"
#include "DesktopServices/UserFolders.h"
#include "DiagnosticsReport/FakeDiagnosticsReportBuilder.h"
#include "DiagnosticsReport/LiveDiagnosticsReportBuilder.h"
#include "ErrorTracking/ErrorReportingService.h"
#include "TaskExtensions/Task.h"
#include "URLExtensions/URLExtensions.h"
#include "Workspace/FakeWorkspace.h"
#include "Opening/Opening.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace navorel;
namespace fs = std::filesystem;

namespace {

// A reporter whose section has only a title; the fake builder renders each title as an h2, which
// the tests compare.
class TitledReporter final : public DiagnosticsReporter {
public:
    explicit TitledReporter(std::string title) : title_(std::move(title)) {}
    DiagnosticsReportSection report() const override { return {title_, {}, {}}; }

private:
    std::string title_;
};

// Reads the whole file as text, for comparing written reports.
std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class SupportReportTest : public ::testing::Test {
protected:
    SupportReportTest() {
        // The process ID and test name make the folder unique, so parallel runs and tests do not
        // collide.
        desktop = fs::path(::testing::TempDir()) / ("navorel-report-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers from an earlier run before the folder is recreated.
        fs::remove_all(desktop);
        fs::create_directories(desktop);
        // The second desktop does not exist; the manager uses only the front entry.
        folders->desktops = {desktop, "/nonexistent/home"};
        // Standard reporters come before a manager's own reporters, so "General Information" leads
        // every fake report.
        builder->setStandardReporters({std::make_shared<TitledReporter>("General Information")});
    }
    ~SupportReportTest() override {
        // Creating a manager makes it shared, so it is cleared here before the folder is deleted.
        DiagnosticsManager::setShared(nullptr);
        fs::remove_all(desktop);
    }

    std::shared_ptr<DiagnosticsManager> makeManager(DiagnosticsReporters reporters = {}) {
        // In order: save panel title and message, reminder title, reminder message built from the
        // file name, and button title. "Renamed.html" becomes "Please attach Renamed.html.".
        DiagnosticsPresentationCopy copy{"Save Report", "Pick a place for the report", "Attach the report",
                                         [](const std::string& name) { return "Please attach " + name + "."; },
                                         "OK"};
        return DiagnosticsManager::create(std::move(reporters), std::move(copy), std::nullopt, nullptr,
                                          "support@fernquill.com");
    }

    // A message line gives its text, an error line its description, or "" when it has none.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& line : reportLog->lines())
            texts.push_back(line.kind == DiagnosticsLogLine::Kind::message ? line.message
                                                                           : line.description.value_or(""));
        return texts;
    }

    // The feedback mails opened so far, by their body.
    std::vector<std::string> feedbackBodies() const {
        std::vector<std::string> bodies;
        // Each opened URL is a feedback mail whose "body" query parameter holds the text.
        for (const auto& url : workspace->openedURLs()) bodies.push_back(queryParameters(url)->at("body"));
        return bodies;
    }

    // Builds the expected body the same way the manager's feedback mail does, so the tests need
    // not repeat its wording.
    static std::string bodyWith(std::string_view additional) { return Opening::feedbackBody(additional); }

    // The reminder hops from a worker thread to the main executor.
    void waitForMainTasks() {
        // Polls every millisecond, for up to 20 seconds, until something is posted to the main
        // queue.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (main->pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    fs::path desktop;
    std::shared_ptr<FakeDiagnosticsReportLog> reportLog = std::make_shared<FakeDiagnosticsReportLog>();
    DependencyOverride<DiagnosticsLogStateKey> logState{std::make_shared<DiagnosticsLogState>(reportLog)};
    std::shared_ptr<FakeDiagnosticsReportBuilder> builder = std::make_shared<FakeDiagnosticsReportBuilder>();
    DependencyOverride<DiagnosticsReportBuilderKey> builderOverride{builder};
    // Posted tasks wait in the queue until drain runs them, so tests decide when main-thread work
    // happens.
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    DependencyOverride<MainExecutorKey> mainOverride{main};
    // The delayed-task timer fires only when advanced by hand.
    std::shared_ptr<QueueExecutor> timer = std::make_shared<QueueExecutor>();
    DependencyOverride<DelayedTaskTimerKey> timerOverride{timer};
    std::shared_ptr<FakeUserFolders> folders = std::make_shared<FakeUserFolders>();
    DependencyOverride<UserFoldersKey> foldersOverride{folders};
    bool sandboxed = false;
    // The lambda reads the flag on each call, so a test can set `sandboxed` after construction.
    DependencyOverride<SandboxDetectionKey> sandboxOverride{[this] { return sandboxed; }};
    std::shared_ptr<FakeSavePanel> savePanel = std::make_shared<FakeSavePanel>();
    DependencyOverride<SavePanelKey> savePanelOverride{savePanel};
    std::shared_ptr<FakeFileViewer> fileViewer = std::make_shared<FakeFileViewer>();
    DependencyOverride<FileViewerKey> fileViewerOverride{fileViewer};
    std::shared_ptr<FakeMailComposeService> mail = std::make_shared<FakeMailComposeService>();
    DependencyOverride<MailComposeServiceKey> mailOverride{mail};
    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    DependencyOverride<AlertPresenterKey> alertsOverride{alerts};
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    std::shared_ptr<FakeErrorReportingService> errors = std::make_shared<FakeErrorReportingService>();
    DependencyOverride<ErrorReportingServiceKey> errorsOverride{errors};
};

} // namespace

TEST(DiagnosticsReportFilename, EveryRunOfWhiteSpaceBecomesOneHyphen) {
    EXPECT_EQ(DiagnosticsManager::reportFilename("My App"), "My-App-Diagnostics-Report.html");
    // Any run of spaces or tabs becomes one hyphen: "A  B\tC" gives
    // "A-B-C-Diagnostics-Report.html".
    EXPECT_EQ(DiagnosticsManager::reportFilename("A  B\tC"), "A-B-C-Diagnostics-Report.html");
    EXPECT_EQ(DiagnosticsManager::reportFilename("Navorel"), "Navorel-Diagnostics-Report.html");
}

TEST_F(SupportReportTest, ReportReplacesTheOldFileOnTheDesktopIsShownAndMailed) {
    auto manager = makeManager({std::make_shared<TitledReporter>("Browsers")});
    EXPECT_EQ(DiagnosticsManager::shared(), manager);
    const auto destination = desktop / manager->filename();
    // The old content is longer than the new report, so any leftover tail would show if the file
    // were not replaced.
    std::ofstream(destination) << "an older report that is much longer than the new one";

    manager->shareDiagnosticReport();
    // One build request whose sections list the standard reporter first, then the manager's own.
    ASSERT_EQ(builder->requests().size(), 1u);
    EXPECT_EQ(builder->requests()[0].sectionTitles, (std::vector<std::string>{"General Information", "Browsers"}));
    // The sharing runs in a task of its own.
    EXPECT_TRUE(fileViewer->selected().empty());
    // Runs the sharing task that shareDiagnosticReport posted.
    main->drain();

    EXPECT_EQ(contents(destination), "<html><body><h2>General Information</h2><h2>Browsers</h2></body></html>");
    EXPECT_EQ(fileViewer->selected(), std::vector<fs::path>{destination});
    ASSERT_EQ(mail->performed().size(), 1u);
    EXPECT_EQ(mail->performed()[0],
              (MailComposition{AppDetails::name() + " " + AppDetails::versionWithBuild() + " feedback",
                               {"support@fernquill.com"},
                               {destination}}));
    // A working mail service means no feedback mail is opened.
    EXPECT_TRUE(workspace->openedURLs().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"Writing diagnostic report to file://" + destination.string()});
    EXPECT_TRUE(errors->captures().empty());

    // At 2.9 the reminder has not fired, so nothing is on the main queue.
    timer->advance(2.9);
    EXPECT_EQ(main->pendingCount(), 0u);
    // The last 0.1 reaches the delay; the reminder posts from the timer side, so the test waits
    // for it and then drains main to show the alert.
    timer->advance(0.1);
    waitForMainTasks();
    main->drain();
    EXPECT_EQ(alerts->shown(), (std::vector<InformationalAlert>{
                                   {"Attach the report", "Please attach " + manager->filename() + ".", "OK"}}));
}

TEST_F(SupportReportTest, FailedGenerationEndsInTheFeedbackMail) {
    // Report generation fails with this error.
    builder->failWith({"The log could not be read."});
    auto manager = makeManager();
    manager->shareDiagnosticReport();

    // Nothing is posted to main, so the sharing never starts and no file is written.
    EXPECT_EQ(main->pendingCount(), 0u);
    EXPECT_EQ(feedbackBodies(), std::vector<std::string>{bodyWith("Diagnostics report failed to generate")});
    ASSERT_EQ(errors->captures().size(), 1u);
    EXPECT_EQ(errors->captures()[0].error->description, "The log could not be read.");
    const auto lines = reportLog->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].description, "🔴 Failed to generate diagnostic report");
    EXPECT_EQ(lines[0].error->description, "The log could not be read.");
    EXPECT_TRUE(fs::is_empty(desktop));
}

TEST_F(SupportReportTest, ConfinedRunThatCancelsThePanelWritesNothingAndShowsNoReminder) {
    sandboxed = true;
    auto manager = makeManager();
    const auto reminder = manager->shareReportViaEmail({"r.html", "R", "<html></html>"});

    EXPECT_FALSE(reminder);
    // The panel starts in the desktop folder, filters for html, and suggests the default filename.
    EXPECT_EQ(savePanel->shown(), (std::vector<SavePanelOptions>{
                                      {desktop, {"html"}, manager->filename(), "Save Report",
                                       "Pick a place for the report"}}));
    EXPECT_TRUE(fs::is_empty(desktop));
    EXPECT_EQ(feedbackBodies(), std::vector<std::string>{bodyWith("Opted to not save diagnostic report")});
    EXPECT_EQ(messages(), std::vector<std::string>{"Customer cancelled saving diagnostic report"});
    EXPECT_TRUE(fileViewer->selected().empty());
    EXPECT_TRUE(mail->performed().empty());
}

TEST_F(SupportReportTest, ConfinedRunUsesTheChosenFileAndNameForTheReminder) {
    sandboxed = true;
    // The panel answers with a different name, which must be used for the file, the attachment and
    // the reminder.
    savePanel->answer(desktop / "Renamed.html");
    auto manager = makeManager();
    auto reminder = manager->shareReportViaEmail({"r.html", "R", "<html>chosen</html>"});

    EXPECT_EQ(contents(desktop / "Renamed.html"), "<html>chosen</html>");
    // Nothing is written under the default name.
    EXPECT_FALSE(fs::exists(desktop / manager->filename()));
    EXPECT_EQ(mail->performed().at(0).attachments, std::vector<fs::path>{desktop / "Renamed.html"});
    ASSERT_TRUE(reminder);
    // Fires the reminder, waits on the returned task, then drains main to show the alert.
    timer->advance(3);
    reminder->value();
    main->drain();
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].informativeText, "Please attach Renamed.html.");
}

TEST_F(SupportReportTest, FailedWriteIsReportedAndNeitherShownNorMailed) {
    // The desktop points into a folder that does not exist, so opening the file fails with ENOENT.
    folders->desktops = {desktop / "missing-folder"};
    auto manager = makeManager();
    const auto reminder = manager->shareReportViaEmail({"r.html", "R", "<html></html>"});

    EXPECT_FALSE(reminder);
    ASSERT_EQ(errors->captures().size(), 1u);
    EXPECT_EQ(errors->captures()[0].error->typeName, "POSIXError");
    EXPECT_EQ(errors->captures()[0].error->code, ENOENT);
    EXPECT_EQ(feedbackBodies(), std::vector<std::string>{bodyWith("Diagnostics report couldn't be written to Desktop")});
    const auto lines = messages();
    // First the "Writing diagnostic report" line, then the failure line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "🔴 Failed to write diagnostic report to file");
    EXPECT_TRUE(fileViewer->selected().empty());
    EXPECT_TRUE(mail->performed().empty());
}

TEST_F(SupportReportTest, NoDesktopFolderAtAllIsAFailedWriteNotAFileInTheWorkingFolder) {
    // With no desktop at all the destination is empty and the write fails as a missing file.
    folders->desktops.clear();
    auto manager = makeManager();
    EXPECT_FALSE(manager->shareReportViaEmail({"r.html", "R", "<html></html>"}));
    // No file with the default name appears in the working folder.
    EXPECT_FALSE(fs::exists(manager->filename()));
    EXPECT_EQ(feedbackBodies(), std::vector<std::string>{bodyWith("Diagnostics report couldn't be written to Desktop")});
}

TEST_F(SupportReportTest, ALinkAtTheDestinationIsReplacedNotFollowed) {
    auto manager = makeManager();
    const auto elsewhere = desktop / "elsewhere.txt";
    std::ofstream(elsewhere) << "keep me";
    // The report's destination is a link to another file, whose content must survive.
    fs::create_symlink(elsewhere, desktop / manager->filename());

    ASSERT_TRUE(manager->shareReportViaEmail({"r.html", "R", "<html>new</html>"}));
    EXPECT_EQ(contents(elsewhere), "keep me");
    // The link is replaced by a regular file holding the new report.
    EXPECT_FALSE(fs::is_symlink(desktop / manager->filename()));
    EXPECT_EQ(contents(desktop / manager->filename()), "<html>new</html>");
}

TEST_F(SupportReportTest, WithoutAMailProgramTheFeedbackMailOpensAndTheReminderStillFollows) {
    // The mail service reports itself unavailable, so the feedback mail opens with no extra text.
    mail->available = false;
    auto manager = makeManager();
    auto reminder = manager->shareReportViaEmail({"r.html", "R", "<html></html>"});

    EXPECT_TRUE(mail->performed().empty());
    EXPECT_EQ(feedbackBodies(), std::vector<std::string>{bodyWith("")});
    EXPECT_EQ(messages().back(), "Email composition service not available");
    // The reminder is still scheduled and shown after the fallback.
    ASSERT_TRUE(reminder);
    timer->advance(3);
    reminder->value();
    main->drain();
    EXPECT_EQ(alerts->shown().size(), 1u);
}

TEST_F(SupportReportTest, AFailedLogSetUpStillMakesTheSharedManager) {
    // The fake's setUp fails, yet creating the manager must still succeed.
    reportLog->failSetUpWith({"ReportLogError", "disk full"});
    auto manager = makeManager();
    EXPECT_EQ(DiagnosticsManager::shared(), manager);
    EXPECT_FALSE(DiagnosticsManager::isLoggerReady());
    EXPECT_TRUE(reportLog->lines().empty());
    // The set-up failure is sent to error reporting.
    ASSERT_EQ(errors->captures().size(), 1u);
    EXPECT_EQ(errors->captures()[0].error->description, "disk full");
}

TEST_F(SupportReportTest, TheLiveReportCarriesTheLogLinesAsText) {
    auto manager = makeManager();
    // Log text with markup, which the live report must escape.
    DiagnosticsManager::log("🔴 Reply payload: <script>alert(1)</script> (string, 31 bytes)");
    DiagnosticsManager::log(DiagnosticError{"ScriptacularError", "Tab <b>missing</b>"}, "🔴 Run failed");
    LiveDiagnosticsReportBuilder live({std::make_shared<ApplicationMetadataReporter>(),
                                       std::make_shared<DiagnosticsLogReporter>(dependency<DiagnosticsLogStateKey>())});
    // The builder lives on the stack, so the shared pointer gets a no-op deleter.
    DependencyOverride<DiagnosticsReportBuilderKey> liveOverride{std::shared_ptr<DiagnosticsReportBuilder>(&live, [](auto*) {})};

    manager->shareDiagnosticReport();
    main->drain();
    const auto html = contents(desktop / manager->filename());
    // Neither raw tag appears; both show up escaped inside their lines.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("Reply payload: &lt;script&gt;alert(1)&lt;/script&gt; (string, 31 bytes)</li>"), std::string::npos);
    // The source file name is kept, but the test source folder never appears, since render keeps
    // only the file name.
    EXPECT_NE(html.find("SupportReport_test.cpp:"), std::string::npos);
    EXPECT_NE(html.find("🔴 Run failed ScriptacularError: Tab &lt;b&gt;missing&lt;/b&gt;"), std::string::npos);
    // The application section holds the escaped version with build in a table cell.
    EXPECT_NE(html.find("<td>" + htmlEscaped(AppDetails::versionWithBuild()) + "</td>"), std::string::npos);
    EXPECT_EQ(html.find(NAVOREL_TEST_SOURCE_DIR), std::string::npos);
}

namespace {
// A mail service that claims to be available but fails every compose.
class UnstartableMailProgram final : public MailComposeService {
public:
    bool isAvailable() override { return true; }
    bool perform(const MailComposition&) override { return false; }
};
} // namespace

TEST_F(SupportReportTest, AMailProgramThatCannotBeStartedCountsAsNone) {
    DependencyOverride<MailComposeServiceKey> unstartable{std::make_shared<UnstartableMailProgram>()};
    auto manager = makeManager();
    // The write succeeded, so a reminder is still returned even though the mail failed.
    EXPECT_TRUE(manager->shareReportViaEmail({"r.html", "R", "<html></html>"}));
    EXPECT_EQ(feedbackBodies(), std::vector<std::string>{bodyWith("")});
    EXPECT_EQ(messages().back(), "Email composition service not available");
}
