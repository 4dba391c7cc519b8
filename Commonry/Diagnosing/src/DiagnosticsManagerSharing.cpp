/*
 * Writes a finished diagnostics report to a file and offers it to the user for mailing. The
 * destination is the first desktop folder, or the path the save panel returns when the sandbox
 * detection dependency reports true. Any old entry there is removed, and the bytes go through a
 * POSIX open that will not follow a link. On success the file is selected in the file viewer, a
 * mail with it attached is composed, and a reminder alert is scheduled. A cancelled panel or a
 * failed write opens the feedback mail with a reason and returns no reminder.
 */
#include "Diagnosing/DiagnosticsManager.h"

#include "AppDetails/AppDetails.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "DesktopServices/AlertPresenter.h"
#include "DesktopServices/FileViewer.h"
#include "DesktopServices/MailComposeService.h"
#include "DesktopServices/SavePanel.h"
#include "DesktopServices/UserFolders.h"
#include "DiagnosticsManagerLines.h"
#include "Opening/Opening.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace navorel {

namespace {

// Delay before the attachment reminder, in the timer's units; the tests advance 2.9 and see
// nothing, then 0.1 more to fire it.
constexpr double attachmentReminderDelay = 3.0;

// Writes the whole report to a file of its own. A symbolic link at the
// destination is not followed, so the report never lands anywhere else.
std::expected<void, std::error_code> writeReport(const std::filesystem::path& destination, const std::string& bytes) {
    // An empty path would otherwise be opened relative to the working folder, so it fails as a
    // missing file instead.
    if (destination.empty()) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    // Mode 0600 keeps the report readable by its owner only, O_TRUNC empties a file that survived
    // the earlier removal, and O_CLOEXEC keeps the descriptor out of processes started later.
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop resumes from `written` until everything
    // is out.
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            // errno is copied before close, which may overwrite it.
            const std::error_code error(errno, std::generic_category());
            ::close(fd);
            return std::unexpected(error);
        }
        written += static_cast<std::size_t>(count);
    }
    // A failing close is reported too, so the caller never mails a file whose write did not
    // complete.
    if (::close(fd) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    return {};
}

} // namespace

std::optional<DelayedTask<void>> DiagnosticsManager::shareReportViaEmail(const DiagnosticsReport& report) {
    // An empty folder list gives an empty path, which later turns into a failed write.
    const auto desktops = dependency<UserFoldersKey>()->desktopDirectories();
    const std::filesystem::path desktop = desktops.empty() ? std::filesystem::path() : desktops.front();

    std::filesystem::path destination;
    if (dependency<SandboxDetectionKey>()()) {
        const auto chosen = dependency<SavePanelKey>()->run(
            {desktop, {"html"}, filename_, presentationCopy_.savePanelTitle, presentationCopy_.savePanelMessage});
        // Cancelling the panel ends the sharing with the feedback mail and no reminder.
        if (!chosen) {
            Opening::openMail("Opted to not save diagnostic report");
            diagnostics::writeLine("Customer cancelled saving diagnostic report");
            return std::nullopt;
        }
        destination = *chosen;
    } else if (!desktop.empty()) {
        destination = desktop / filename_;
    }

    // std::filesystem::remove deletes a link itself rather than its target, so a link at the
    // destination is replaced. Its error is ignored because open reports any real trouble.
    if (!destination.empty()) {
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
    }

    diagnostics::writeLine("Writing diagnostic report to file://" + destination.string());
    // The error is sent to error reporting with its errno value as the code, and is then logged as
    // a failure line.
    if (auto written = writeReport(destination, report.html); !written) {
        const auto& error = written.error();
        diagnostics::reportError(ErrorValue{"POSIXError", "errno", error.value(), error.message()});
        diagnostics::writeFailure("Failed to write diagnostic report to file", {"POSIXError", error.message()});
        Opening::openMail("Diagnostics report couldn't be written to Desktop");
        return std::nullopt;
    }

    // Runs only after a successful write, so the viewer never points at a missing file.
    dependency<FileViewerKey>()->selectFile(destination);

    auto mail = dependency<MailComposeServiceKey>();
    // Subject is the app name, its version with build and " feedback"; the one recipient is
    // supportEmail_, and the one attachment is the written file.
    const MailComposition composition{AppDetails::name() + " " + AppDetails::versionWithBuild() + " feedback",
                                      {supportEmail_},
                                      {destination}};
    // A mail program that cannot be started is as good as none.
    if (!mail || !mail->isAvailable() || !mail->perform(composition)) {
        // The feedback mail opens with no extra text, and the reminder below is still scheduled.
        Opening::openMail("");
        diagnostics::writeLine("Email composition service not available");
    }

    // The message uses only the file name, so a chosen "Renamed.html" gives "Please attach
    // Renamed.html." with the tests' copy. An unset message function gives empty text.
    const InformationalAlert reminder{presentationCopy_.manualAttachmentAlertTitle,
                                      presentationCopy_.manualAttachmentAlertMessage
                                          ? presentationCopy_.manualAttachmentAlertMessage(destination.filename().string())
                                          : std::string(),
                                      presentationCopy_.confirmationButtonTitle};
    // The shared pointers are captured by value so both services outlive this call.
    auto main = dependency<MainExecutorKey>();
    auto alerts = dependency<AlertPresenterKey>();
    // The delayed task fires off the main executor and posts the modal alert back onto it; the
    // task is returned so callers can wait for it.
    return Task::delayed(attachmentReminderDelay, [main, alerts, reminder] {
        main->post([alerts, reminder] { alerts->runModal(reminder); });
    });
}

} // namespace navorel
