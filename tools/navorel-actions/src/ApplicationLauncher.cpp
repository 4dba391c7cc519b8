#include "NavorelActions/ApplicationLauncher.h"

#include "ActionTransport/ActionClient.h"
#include "ActionTransport/LaunchReadiness.h"
#include "ActionTransport/RuntimeFolder.h"
#include "Concurrency/ContinuousClock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

extern char** environ;

namespace navorel {

namespace {

// A log past this size starts again at the next launch instead of growing
// for as long as the account lives.
constexpr std::uintmax_t logRestartBytes = 4u << 20;

// How a launched application ended, in words.
std::string endedHow(int status) {
    if (WIFEXITED(status)) return "with exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return "by signal " + std::to_string(WTERMSIG(status)) + (name ? std::string(" (SIG") + name + ")" : "");
    }
    return "with status " + std::to_string(status);
}

// Where the application finds the end of the readiness channel.
constexpr int readinessDescriptor = 3;

// The caller's environment, with the readiness descriptor named when there
// is one.
std::vector<std::string> childEnvironment(bool withReadiness) {
    std::string prefix(readinessVariable);
    prefix += '=';
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with(prefix)) entries.emplace_back(*entry);
    }
    if (withReadiness) entries.push_back(prefix + std::to_string(readinessDescriptor));
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::expected<pid_t, std::string> spawnDetached(const std::filesystem::path& executable,
                                                const std::vector<std::string>& arguments,
                                                const std::optional<std::filesystem::path>& log,
                                                const UniqueFd* readiness) {
    std::vector<std::string> argv{executable.filename().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<std::string> environment = childEnvironment(readiness != nullptr);
    std::vector<char*> environmentPointers = pointersTo(environment);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The application outlives this front end: its own session, no terminal,
    // what it writes in its log file (besides the system log), and none of
    // the caller's other descriptors: a pipe the caller reads to its end
    // would otherwise stay open until the application quits. The readiness
    // channel moves first, before the standard three are replaced.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    if (readiness) posix_spawn_file_actions_adddup2(&actions, readiness->get(), readinessDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, readiness ? readinessDescriptor + 1 : 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (log) {
        std::error_code error;
        const bool restart = std::filesystem::file_size(*log, error) > logRestartBytes && !error;
        const int mode = O_WRONLY | O_CREAT | O_NOFOLLOW | (restart ? O_TRUNC : O_APPEND);
        posix_spawn_file_actions_addopen(&actions, 1, log->c_str(), mode, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const bool searchPath = !executable.has_parent_path();
    const int status = searchPath
                           ? ::posix_spawnp(&pid, executable.c_str(), &actions, &attributes, argvPointers.data(),
                                            environmentPointers.data())
                           : ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argvPointers.data(),
                                           environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (status != 0) return std::unexpected("cannot launch " + executable.string() + ": " + std::strerror(status));
    return pid;
}

} // namespace

std::optional<std::filesystem::path> applicationLogFile() {
    std::filesystem::path state;
    if (const char* configured = std::getenv("XDG_STATE_HOME"); configured && *configured == '/') state = configured;
    else if (const char* home = std::getenv("HOME"); home && *home == '/') state = std::filesystem::path(home) / ".local/state";
    else return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(state, error);
    if (!ensurePrivateFolder(state / "navorel")) return std::nullopt;
    return state / "navorel" / "navorel.log";
}

std::filesystem::path applicationBeside(const std::filesystem::path& self) {
    if (!self.empty()) {
        const auto sibling = self.parent_path() / "navorel";
        if (::access(sibling.c_str(), X_OK) == 0) return sibling;
    }
    return "navorel";
}

namespace {

// How long an application that was asked to end may take before it is killed.
constexpr double endingGraceSeconds = 2;

// Reaps `pid` when it has ended within `seconds`, with how it ended.
std::optional<int> reapedWithin(pid_t pid, double seconds) {
    const double deadline = ContinuousClock::now() + seconds;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        if (ContinuousClock::now() >= deadline) return std::nullopt;
        ContinuousClock::sleep(0.01);
    }
}

// Ends the application this front end launched and that never served, and
// says how it ended. While it is this process's child and not yet reaped,
// its process id names it and no other process; one that is no longer its
// child gets no signal (where a caller left SIGCHLD ignored, the system
// reaps a child as it ends). SIGTERM first: one hung in its start (on a display
// that does not answer) has no handler for it yet and ends at once, one
// further on quits through its handler; SIGKILL when it has not ended after
// a short wait.
std::string endLaunchedApplication(pid_t pid) {
    int status = 0;
    const pid_t child = ::waitpid(pid, &status, WNOHANG);
    if (child == pid) return "it has ended " + endedHow(status);
    if (child != 0) return "it is no longer this front end's child, so it was not ended";
    if (::kill(pid, SIGTERM) != 0) return std::string("it could not be ended: ") + std::strerror(errno);
    if (const auto status = reapedWithin(pid, endingGraceSeconds)) return "it has been ended " + endedHow(*status);
    ::kill(pid, SIGKILL);
    std::ostringstream grace;
    grace << endingGraceSeconds;
    const std::string why = ", as it did not end within " + grace.str() + " seconds of SIGTERM";
    if (const auto status = reapedWithin(pid, endingGraceSeconds)) return "it has been ended " + endedHow(*status) + why;
    return "it has been sent SIGKILL" + why + ", and has not ended yet";
}

// Whether the application answered that it quits without running the
// request. Such an answer is a short object; a longer text is some other
// answer and is not read here.
bool isQuittingAnswer(const std::string& answerText) {
    if (answerText.size() > 1024) return false;
    const auto answer = parsedAnswer(answerText);
    if (!answer) return false;
    const auto failure = ActionProtocol::readFailure(*answer);
    return failure && failure->kind == ActionProtocol::FailureKind::quitting;
}

// A failure that sending again cannot mend.
std::unexpected<ExchangeFailure> finalFailure(std::string message) {
    return std::unexpected(ExchangeFailure{false, std::move(message)});
}

// One try of `sendToApplication`; after one that met an application that
// was quitting, a new one starts only once that one has gone.
std::expected<std::string, ExchangeFailure> sendOnce(const nlohmann::json& request, const std::filesystem::path& executable,
                                                     const std::vector<std::string>& arguments, double launchTimeoutSeconds,
                                                     bool afterAQuit) {
    auto folder = actionRuntimeFolder();
    if (!folder) return finalFailure(folder.error());
    const auto socket = actionSocketPath(*folder);

    auto connection = connectToActionSocket(socket);
    if (connection) return exchangeRequestForText(std::move(*connection), request);
    if (!connection.error().notRunning) return finalFailure(connection.error().message);

    auto launchLock = FileLock::acquire(launchLockPath(*folder), FileLock::Wait::yes);
    if (!launchLock) return finalFailure(launchLock.error());
    // Another front end may have launched it while this one waited for the lock.
    connection = connectToActionSocket(socket);
    if (connection) {
        launchLock->reset();
        return exchangeRequestForText(std::move(*connection), request);
    }

    if (afterAQuit) {
        // Taken only to see it free: the application started below takes it.
        if (auto gone = takeInstanceLockOnceFree(*folder, ActionProtocol::answerTimeoutSeconds); !gone)
            return finalFailure(gone.error());
    }
    const auto log = applicationLogFile();
    // Without a channel (no descriptors left) the socket is tried until it answers.
    auto readiness = makeReadinessChannel();
    auto pid = spawnDetached(executable, arguments, log, readiness ? &readiness->applicationEnd : nullptr);
    if (!pid) return finalFailure(pid.error());
    // Only the application holds its end now: the channel closes when it ends.
    if (readiness) readiness->applicationEnd.reset();
    bool awaitingAnnouncement = readiness.has_value();
    const double deadline = ContinuousClock::now() + launchTimeoutSeconds;
    bool launchedOneRuns = true;
    while (ContinuousClock::now() < deadline) {
        connection = connectToActionSocket(socket);
        if (connection) {
            launchLock->reset();
            return exchangeRequestForText(std::move(*connection), request);
        }
        int status = 0;
        if (launchedOneRuns && ::waitpid(*pid, &status, WNOHANG) == *pid) {
            launchedOneRuns = false;
            // Ending at once with success means it found another instance
            // starting (one started by hand) and handed over to it.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                return finalFailure("the application " + executable.string() + " ended while starting " +
                                    endedHow(status) + (log ? "; its messages are in " + log->string() : ""));
            }
        }
        if (awaitingAnnouncement) {
            // The application says when it serves, or ends: nothing to try before.
            awaitingAnnouncement =
                awaitReadiness(readiness->frontEnd, deadline - ContinuousClock::now()) == Readiness::waiting;
        } else {
            ContinuousClock::sleep(0.005);
        }
    }
    // Left running, it would hold the instance lock, and every later action
    // would meet it and wait in vain as this one did. Its log says what held it.
    std::ostringstream seconds;
    seconds << launchTimeoutSeconds;
    const std::string ending = launchedOneRuns ? "; " + endLaunchedApplication(*pid) : "";
    return finalFailure("the application " + executable.string() + " did not start serving within " + seconds.str() +
                        " seconds" + (log ? "; its messages are in " + log->string() : "") + ending);
}

} // namespace

std::expected<std::string, std::string> sendToApplication(const nlohmann::json& request,
                                                          const std::filesystem::path& executable,
                                                          const std::vector<std::string>& arguments,
                                                          double launchTimeoutSeconds) {
    // The application was quitting (or was ended) and closed the connection
    // before it read the request, or it quits to make way for one on this
    // front end's display: nothing ran, so it goes again, to the next
    // application, started now where none runs. Again once more at most: a
    // quitting one may still take a connection in the moment before its
    // socket goes.
    constexpr int tries = 3;
    auto answer = sendOnce(request, executable, arguments, launchTimeoutSeconds, false);
    for (int tried = 1; tried < tries && (answer ? isQuittingAnswer(*answer) : answer.error().requestUnread); ++tried)
        answer = sendOnce(request, executable, arguments, launchTimeoutSeconds, true);
    if (!answer) return std::unexpected(std::move(answer.error().message));
    return std::move(*answer);
}

} // namespace navorel
