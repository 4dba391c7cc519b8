// The front end and the application as separate processes, on this machine
// only: launching on demand, hand-over, the delayed shutdown (shortened) and
// the socket's answers to malformed requests.

#include "ActionTransport/ActionClient.h"
#include "ActionTransport/ActionProtocol.h"
#include "ActionTransport/RuntimeFolder.h"
#include "ActionTransport/SocketIO.h"
#include "Catalog/ActionCatalog.h"
#include "Concurrency/ContinuousClock.h"
#include "DiagnosticActions.h"
#include "NavorelActions/ActionsTool.h"
#include "NavorelActions/ApplicationLauncher.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "TestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Long enough that an application started by a test stays for the test
// unless the test shortens it, however busy the machine; the test's teardown
// ends it.
constexpr double longShutdownDelay = 600;

// How long a program's run, or an answer, may take before the test gives up
// on it: a fraction of a second on an idle machine, and many times that at a
// load of several times the processors. A passing test never waits it out.
constexpr double runLimit = 120;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
    json outJSON() const { return json::parse(out); }
    json errJSON() const { return json::parse(err); }
};

pid_t startProcess(const std::string& executable, const std::vector<std::string>& arguments, const fs::path& out,
                   const fs::path& err, const fs::path& in = "/dev/null") {
    std::vector<std::string> argv{executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Reaps `pid` (a child, or an orphan handed to this process as subreaper);
// answers its exit status, or none when it still runs after `seconds` (or
// was reaped before).
std::optional<int> waitForExit(pid_t pid, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        int status = 0;
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (reaped < 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < deadline);
    return std::nullopt;
}

class LaunchOnDemand : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/navorel-e2e-XXXXXX";
        runtime_ = ::mkdtemp(pattern);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        ::setenv("XDG_STATE_HOME", (runtime_ / "state").c_str(), 1);
        ::setenv("NAVOREL_IS_RUNNING_TESTS", "YES", 1);
        ::setenv("NAVOREL_BROWSERS", "own", 1);
        setShutdownDelay(longShutdownDelay);
        ::setenv("NAVOREL_TEST_LAUNCH_RECORD", (runtime_ / "launches").c_str(), 1);
        // Applications outlive the front end that launched them; as their
        // subreaper this test can wait for them and clean up after itself.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void TearDown() override {
        // The programs the test started first: an application that a front
        // end still running launched becomes this process's child as the
        // front end ends.
        for (pid_t pid : started_) endIfStillOurs(pid);
        for (pid_t pid : launches()) endIfStillOurs(pid);
        fs::remove_all(runtime_);
    }

    // Starts a program, which the teardown ends if it still runs.
    pid_t spawn(const std::string& executable, const std::vector<std::string>& arguments, const fs::path& out,
                const fs::path& err, const fs::path& in = "/dev/null") {
        const pid_t pid = startProcess(executable, arguments, out, err, in);
        started_.push_back(pid);
        return pid;
    }

    // For the applications launched from now on.
    static void setShutdownDelay(double seconds) {
        ::setenv("NAVOREL_TEST_SHUTDOWN_DELAY", std::to_string(seconds).c_str(), 1);
    }

    ToolRun runTool(const std::vector<std::string>& arguments, const fs::path& in = "/dev/null",
                    std::optional<fs::path> out = std::nullopt) {
        if (!out) out = runtime_ / ("out" + std::to_string(counter_));
        const auto err = runtime_ / ("err" + std::to_string(counter_++));
        const pid_t pid = spawn(NAVOREL_TEST_TOOL, arguments, *out, err, in);
        const auto status = waitForExit(pid, runLimit);
        if (!status) {
            ::kill(pid, SIGKILL);
            waitForExit(pid, 5);
        }
        // A device (/dev/full reads as endless zeros) has nothing to show.
        return {status.value_or(-1), fs::is_regular_file(*out) ? fileContents(*out) : std::string(), fileContents(err)};
    }

    std::vector<pid_t> launches() const {
        std::vector<pid_t> out;
        std::ifstream in(runtime_ / "launches");
        for (pid_t pid; in >> pid;) out.push_back(pid);
        return out;
    }

    pid_t runningApplication() {
        const auto run = runTool({"run", "NavorelTest_ProcessInfo"});
        EXPECT_EQ(run.status, exitSuccess) << run.err;
        return run.status == exitSuccess ? run.outJSON()["value"].get<pid_t>() : -1;
    }

    fs::path socketPath() const { return runtime_ / "navorel" / "actions.sock"; }

    struct TimedAnswer {
        std::expected<json, std::string> answer = std::unexpected("not asked");
        double seconds = 0;
    };

    // Sends `request`, a request's text made beforehand, and reads the
    // answer: the time from connecting to the whole answer is the
    // application's.
    TimedAnswer timedExchange(const std::string& request) const {
        const auto started = Clock::now();
        auto connection = connectToActionSocket(socketPath());
        if (!connection) return {std::unexpected(connection.error().message), 0};
        if (!socket_io::writeAll(connection->get(), request)) return {std::unexpected("the request was not taken"), 0};
        ::shutdown(connection->get(), SHUT_WR);
        std::string answer;
        const auto end = socket_io::readLine(connection->get(), answer, 1u << 20, ContinuousClock::now() + runLimit);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (end != socket_io::ReadEnd::line) return {std::unexpected("no answer within the run limit"), seconds};
        return {parsedAnswer(answer), seconds};
    }

    fs::path runtime_;
    int counter_ = 0;
    std::vector<pid_t> started_;
};

} // namespace

TEST_F(LaunchOnDemand, StartsTheApplicationHiddenAnswersAndQuitsAfterTheDelay) {
    constexpr double delay = 1.0;
    setShutdownDelay(delay);
    ASSERT_TRUE(launches().empty());

    const auto beforeAction = Clock::now();
    const auto echo = runTool({"run", "NavorelTest_Echo", "--param", "text=hello"});
    ASSERT_EQ(echo.status, exitSuccess) << echo.err;
    EXPECT_EQ(echo.outJSON(), json({{"value", "hello"}}));
    ASSERT_EQ(launches().size(), 1u);

    const auto status = waitForExit(launches()[0], delay + 10);
    ASSERT_TRUE(status) << "still running long after the delay";
    EXPECT_EQ(*status, 0);
    // The action started after `beforeAction`, and the delay counts from its start.
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - beforeAction).count(), delay);
    EXPECT_FALSE(fs::exists(socketPath()));
}

// A running action holds the shutdown: the application stays while the action
// runs well past the delay, and quits the delay after the action ended.
TEST_F(LaunchOnDemand, AnActionThatRunsPastTheDelayIsNotCutOffAndTheDelayCountsFromItsEnd) {
    constexpr double delay = 1.0;
    setShutdownDelay(delay);
    const fs::path release = runtime_ / "release";
    const pid_t client = spawn(NAVOREL_TEST_TOOL, {"run", "NavorelTest_WaitForFile", "--param", "path=" + release.string()},
                               runtime_ / "wait.out", runtime_ / "wait.err");
    const auto running = runtime_ / "release.running";
    for (const auto until = Clock::now() + std::chrono::seconds(20); !fs::exists(running) && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(running)) << "the action never started: " << fileContents(runtime_ / "wait.err");
    ASSERT_EQ(launches().size(), 1u);
    const pid_t application = launches()[0];

    // Only time passing shows that nothing happens: several delays' worth.
    std::this_thread::sleep_for(std::chrono::duration<double>(4 * delay));
    EXPECT_FALSE(waitForExit(application, 0)) << "the application quit under a running action";

    std::ofstream(release).flush();
    const auto released = Clock::now();
    EXPECT_EQ(waitForExit(client, 20), exitSuccess) << fileContents(runtime_ / "wait.err");
    EXPECT_EQ(json::parse(fileContents(runtime_ / "wait.out")), json({{"value", true}}));
    const auto status = waitForExit(application, delay + 10);
    ASSERT_TRUE(status) << "still running long after the action ended";
    EXPECT_EQ(*status, 0);
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - released).count(), delay);
}

// However many long actions run, describing an action and running a short
// one are answered at once: neither waits for a long one to end.
TEST_F(LaunchOnDemand, DescribeAndAShortActionAreAnsweredWhileLongActionsRun) {
    ASSERT_GT(runningApplication(), 0);
    // Long action i waits for the file release<i> and prints to long<i>.out and .err.
    const auto fileOf = [this](const char* name, std::size_t i, const char* ending = "") {
        return runtime_ / (name + std::to_string(i) + ending);
    };
    std::vector<pid_t> longRuns;
    for (const std::size_t running : {8u, 16u}) {
        SCOPED_TRACE(std::to_string(running) + " long actions running");
        while (longRuns.size() < running) {
            const auto i = longRuns.size();
            longRuns.push_back(spawn(NAVOREL_TEST_TOOL,
                                     {"run", "NavorelTest_WaitForFile", "--param", "path=" + fileOf("release", i).string()},
                                     fileOf("long", i, ".out"), fileOf("long", i, ".err")));
        }
        for (std::size_t i = 0; i < running; ++i) {
            ASSERT_TRUE(eventually([&] { return fs::exists(fileOf("release", i, ".running")); }))
                << "long action " << i << " never started: " << fileContents(fileOf("long", i, ".err"));
        }
        const std::vector<std::string> shortRequests[] = {
            {"describe", "NavorelTest_Echo"},
            {"run", "NavorelTest_Echo", "--param", "text=short"},
        };
        // One that waited for a long action would wait until the test lets
        // them end, below; a front end's start and answer take a fraction of
        // a second, somewhat more on a busy machine.
        for (const auto& arguments : shortRequests) {
            SCOPED_TRACE(arguments.front());
            const auto started = Clock::now();
            const auto run = runTool(arguments);
            EXPECT_EQ(run.status, exitSuccess) << run.err;
            EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 10.0);
        }
    }
    // Should the test stop before here, its teardown ends them with the application.
    for (std::size_t i = 0; i < longRuns.size(); ++i) std::ofstream(fileOf("release", i)).flush();
    for (std::size_t i = 0; i < longRuns.size(); ++i) {
        EXPECT_EQ(waitForExit(longRuns[i], 20), exitSuccess) << fileContents(fileOf("long", i, ".err"));
        EXPECT_EQ(json::parse(fileContents(fileOf("long", i, ".out"))), json({{"value", true}}));
    }
}

// Comparing a name of megabytes with every action's name once took longer
// than the application's delay before quitting; it is refused at once. What
// is left grows with the request's size: reading the request and its JSON,
// which a request as large that the application refuses before it looks at
// any name (one of another protocol version) costs as well. So the name's
// answer takes about as long as that refusal, taken just before it;
// comparing names took over twenty times as long at a megabyte, and longer
// than a client waits at sixteen.
TEST_F(LaunchOnDemand, AnUnknownNameOfMegabytesIsAnsweredAtOnceWithoutSuggestions) {
    const pid_t application = runningApplication();
    ASSERT_GT(application, 0);
    for (const std::size_t bytes : {std::size_t{1} << 20, std::size_t{16} << 20}) {
        SCOPED_TRACE(bytes);
        json request = ActionProtocol::describeRequest("Ecko" + std::string(bytes - 4, 'o'));
        const std::string unknownName = request.dump() + "\n";
        request["protocol"] = ActionProtocol::version + 1;
        const std::string otherVersion = request.dump() + "\n";
        request = nullptr;

        // A busy machine may hold up either one: up to three turns.
        const auto withinBound = [](const TimedAnswer& named, const TimedAnswer& refused) {
            return named.seconds < 4 * refused.seconds + 0.5;
        };
        TimedAnswer refused;
        TimedAnswer named;
        for (int turn = 0; turn < 3 && (turn == 0 || !withinBound(named, refused)); ++turn) {
            refused = timedExchange(otherVersion);
            ASSERT_TRUE(refused.answer) << refused.answer.error();
            EXPECT_EQ((*refused.answer)["error"], "protocolMismatch");
            named = timedExchange(unknownName);
            ASSERT_TRUE(named.answer) << named.answer.error();
        }
        EXPECT_TRUE(withinBound(named, refused)) << named.seconds << " s against " << refused.seconds << " s";
        const json& answer = *named.answer;
        EXPECT_EQ(answer["error"], "usage") << answer.dump().substr(0, 300);
        const std::string message = answer.value("message", "");
        EXPECT_TRUE(message.starts_with("no action is named \"Ecko")) << message.substr(0, 300);
        EXPECT_EQ(message.find("nearest"), std::string::npos);
        EXPECT_LT(message.size(), 200u);
        EXPECT_FALSE(waitForExit(application, 0)) << "the application quit";
    }
    EXPECT_EQ(runTool({"run", "NavorelTest_Echo", "--param", "text=still served"}).status, exitSuccess);
}

TEST_F(LaunchOnDemand, TwoSimultaneousFirstCallsStartOneApplication) {
    const auto outA = runtime_ / "a.out";
    const auto outB = runtime_ / "b.out";
    const pid_t a = spawn(NAVOREL_TEST_TOOL, {"run", "NavorelTest_ProcessInfo"}, outA, runtime_ / "a.err");
    const pid_t b = spawn(NAVOREL_TEST_TOOL, {"run", "NavorelTest_ProcessInfo"}, outB, runtime_ / "b.err");
    EXPECT_EQ(waitForExit(a, 20), exitSuccess);
    EXPECT_EQ(waitForExit(b, 20), exitSuccess);
    const auto pidA = json::parse(fileContents(outA))["value"];
    const auto pidB = json::parse(fileContents(outB))["value"];
    EXPECT_EQ(pidA, pidB);
    EXPECT_EQ(launches().size(), 1u);
}

TEST_F(LaunchOnDemand, AMalformedRequestGetsAnErrorAnswerAndServingGoesOn) {
    const pid_t application = runningApplication();
    for (const std::string request : {"{oops\n", "[1]\n", "{\"request\": \"dance\"}\n"}) {
        SCOPED_TRACE(request);
        auto connection = connectToActionSocket(socketPath());
        ASSERT_TRUE(connection);
        ::send(connection->get(), request.data(), request.size(), MSG_NOSIGNAL);
        ::shutdown(connection->get(), SHUT_WR);
        std::string answer;
        char buffer[1024];
        for (ssize_t n; (n = ::recv(connection->get(), buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
        EXPECT_EQ(json::parse(answer)["error"], "badRequest");
    }
    EXPECT_EQ(runningApplication(), application);
}

TEST_F(LaunchOnDemand, FailuresKeepTheirExitCodesAcrossTheProcesses) {
    const auto needsValue = runTool({"run", "NavorelTest_Echo"});
    EXPECT_EQ(needsValue.status, exitNeedsValue);
    EXPECT_EQ(needsValue.errJSON(),
              json({{"error", "needsValue"},
                    {"parameter", "text"},
                    {"dialog", "What should be echoed?"},
                    {"message", "the parameter \"text\" needs a value that is not blank: --param text=<value> (What should be echoed?)"}}));

    // A blank value is asked for as a missing one; one refused for what it
    // says is a usage error, since no one can be asked for another.
    const auto blank = runTool({"run", "NavorelTest_Echo", "--param", "text= "});
    EXPECT_EQ(blank.status, exitNeedsValue);
    EXPECT_EQ(blank.errJSON(), needsValue.errJSON());

    const auto refused = runTool({"run", "OpenInTab", "--param", "newURL=example.org"});
    EXPECT_EQ(refused.status, exitUsageError);
    EXPECT_EQ(refused.errJSON()["error"], "usage");

    const auto actionError = runTool({"run", "NavorelTest_Echo", "--param", "text=x", "--param", "fails=true"});
    EXPECT_EQ(actionError.status, exitActionError);
    EXPECT_EQ(actionError.errJSON()["message"], "The echo failed as asked");

    const auto usage = runTool({"run", "NavorelTest_Echo", "--param", "tex=x"});
    EXPECT_EQ(usage.status, exitUsageError);
    EXPECT_EQ(usage.errJSON()["error"], "usage");

    const auto listed = runTool({"list"});
    EXPECT_EQ(listed.status, exitSuccess);
    ActionRegistry served;
    registerAllActions(served);
    diagnostics::registerDiagnosticActions(served);
    EXPECT_EQ(listed.outJSON()["actions"].size(), served.names().size());
}

TEST_F(LaunchOnDemand, TabActionsAreServedByTheApplication) {
    const auto needsTab = runTool({"run", "QxNv_Release_CloseTab", "--param", "tabSelection=specificTab"});
    EXPECT_EQ(needsTab.status, exitNeedsValue) << needsTab.err;
    EXPECT_EQ(needsTab.errJSON()["parameter"], "targetTab");

    // No browser answers a test build's script host: listing the tabs fails
    // as reading one does, never with an empty list that says "no tabs".
    const auto tabs = runTool({"run", "QxNv_Release_GetListOfTabs"});
    const auto details = runTool({"run", "QxNv_Release_GetDetailsOfTab"});
    EXPECT_EQ(details.status, exitActionError) << details.err;
    EXPECT_EQ(tabs.status, details.status) << tabs.out;
    EXPECT_EQ(tabs.out, "");
    EXPECT_EQ(tabs.errJSON(), details.errJSON());
}

TEST_F(LaunchOnDemand, TheStartedApplicationKeepsNoDescriptorOfItsCallerButTheStandardThree) {
    // As `( navorel-actions run … 3>&1 >/dev/null ) | wc -c` gives it: a pipe
    // the caller reads to its end, open in the front end beyond 0–2.
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(pipe[1], F_SETFD, 0), 0);
    const pid_t application = runningApplication();
    ::close(pipe[1]);
    ASSERT_GT(application, 0);

    struct stat pipeInfo{};
    ASSERT_EQ(::fstat(pipe[0], &pipeInfo), 0);
    const fs::path descriptors = "/proc/" + std::to_string(application) + "/fd";
    for (const auto& entry : fs::directory_iterator(descriptors)) {
        struct stat info{};
        if (std::stoi(entry.path().filename()) <= 2 || ::stat(entry.path().c_str(), &info) != 0) continue;
        EXPECT_FALSE(info.st_dev == pipeInfo.st_dev && info.st_ino == pipeInfo.st_ino)
            << "the application holds the caller's pipe as " << entry.path();
    }
    // So the reader sees the end as soon as the front end has ended, while
    // the application serves on.
    pollfd readable{pipe[0], POLLIN, 0};
    EXPECT_EQ(::poll(&readable, 1, 10000), 1);
    char byte = 0;
    EXPECT_EQ(::read(pipe[0], &byte, 1), 0);
    ::close(pipe[0]);
    EXPECT_EQ(runningApplication(), application);
}

TEST_F(LaunchOnDemand, ASecondStartHandsOverToTheFirst) {
    const pid_t application = runningApplication();
    ASSERT_GT(application, 0);
    auto shutdownRequested = [this] {
        const auto run = runTool({"run", "NavorelTest_ShutdownState"});
        EXPECT_EQ(run.status, exitSuccess) << run.err;
        return run.outJSON().value("value", false);
    };
    EXPECT_TRUE(shutdownRequested());

    const pid_t hiddenSecond = spawn(NAVOREL_TEST_APPLICATION, {"--hidden"}, runtime_ / "h.out", runtime_ / "h.err");
    EXPECT_EQ(waitForExit(hiddenSecond, runLimit), 0);
    EXPECT_TRUE(shutdownRequested());

    // Started by a person, the second start has the first show its window,
    // and a visible application does not quit by itself.
    const pid_t visibleSecond = spawn(NAVOREL_TEST_APPLICATION, {}, runtime_ / "v.out", runtime_ / "v.err");
    EXPECT_EQ(waitForExit(visibleSecond, runLimit), 0) << fileContents(runtime_ / "v.err");
    EXPECT_FALSE(shutdownRequested());

    EXPECT_EQ(runningApplication(), application);
    EXPECT_EQ(launches().size(), 3u);
}

TEST_F(LaunchOnDemand, DeeplyNestedParametersAreRefusedByBothProgramsAndServingGoesOn) {
    const pid_t application = runningApplication();
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        std::string action;
        std::string parameter;
    };
    const Case cases[] = {
        {"NavorelTest_Echo", "text"},
        {"NavorelTest_Echo", "repetitions"},
        {"NavorelTest_Echo", "fails"},
        {"NavorelTest_PickPeer", "peer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action + " " + c.parameter);
        // The front end refuses it before sending anything.
        const auto run = runTool({"run", c.action, "--params", "{\"" + c.parameter + "\": " + nested(60000) + "}"});
        EXPECT_EQ(run.status, exitUsageError) << run.err;

        // Sent straight to the socket, the application refuses it as well.
        auto raw = connectToActionSocket(socketPath());
        ASSERT_TRUE(raw);
        const std::string request = R"({"request": "run", "action": ")" + c.action + R"(", "parameters": {")" +
                                    c.parameter + "\": " + nested(60000) + "}}\n";
        ::send(raw->get(), request.data(), request.size(), MSG_NOSIGNAL);
        ::shutdown(raw->get(), SHUT_WR);
        std::string text;
        char buffer[1024];
        for (ssize_t n; (n = ::recv(raw->get(), buffer, sizeof buffer, 0)) > 0;) text.append(buffer, n);
        EXPECT_EQ(json::parse(text)["error"], "badRequest") << text;

        // One nested within the bound reaches the action, whose answer
        // describes the value in a few characters.
        auto connection = connectToActionSocket(socketPath());
        ASSERT_TRUE(connection);
        const auto answer =
            exchangeRequest(std::move(*connection), ActionProtocol::runRequest(c.action, {{c.parameter, json::parse(nested(200))}}));
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_TRUE(answer->contains("error")) << answer->dump().substr(0, 200);
        EXPECT_LT(answer->dump().size(), 1000u);
    }
    EXPECT_EQ(runningApplication(), application);
}

TEST_F(LaunchOnDemand, AMegabyteParameterTravelsThroughStandardInput) {
    const std::string megabyte(1 << 20, 'q');
    const auto input = runtime_ / "params.json";
    std::ofstream(input) << json({{"text", megabyte}}).dump();
    const auto run = runTool({"run", "Echo", "--params", "-"}, input);
    ASSERT_EQ(run.status, exitSuccess) << run.err.substr(0, 300);
    EXPECT_EQ(run.outJSON()["value"], megabyte);
}

TEST_F(LaunchOnDemand, AFailedWriteToStandardOutputEndsWithItsOwnExitCode) {
    const auto run = runTool({"run", "Echo", "--param", "text=lost"}, "/dev/null", fs::path("/dev/full"));
    EXPECT_EQ(run.status, exitOutputFailed);
    EXPECT_EQ(run.errJSON()["error"], "output");
}

TEST_F(LaunchOnDemand, HelpAndVersionAnswerAtOnceWithoutTheApplication) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const auto run = runTool({option});
        EXPECT_EQ(run.status, exitSuccess) << run.err;
        EXPECT_TRUE(run.out.starts_with(std::string(option) == "--help" ? "usage: navorel-actions" : "navorel-actions "))
            << run.out;
    }
    EXPECT_TRUE(launches().empty());
}

TEST_F(LaunchOnDemand, AnApplicationThatCannotStartIsReportedWithHowItEndedAndItsLog) {
    const auto fails = runtime_ / "failing-application";
    std::ofstream(fails) << "#!/bin/sh\necho \"cannot open the display\" >&2\nexit 3\n";
    // Starts and never serves: still waiting when the front end gives up.
    const auto silent = runtime_ / "silent-application";
    const auto silentPid = runtime_ / "silent.pid";
    std::ofstream(silent) << "#!/bin/sh\necho $$ > " << silentPid << "\necho \"waiting for the display\" >&2\n"
                          << "exec sleep 60\n";
    for (const auto& script : {fails, silent}) fs::permissions(script, fs::perms::owner_all);
    struct Case {
        fs::path executable;
        std::string messagePart;
    };
    const auto log = runtime_ / "state" / "navorel" / "navorel.log";
    const double launchTimeout = 3;
    for (const auto& c : {Case{fails, "ended while starting with exit code 3; its messages are in " + log.string()},
                          Case{silent, silent.string() + " did not start serving within 3 seconds; its messages are in " +
                                           log.string()},
                          Case{runtime_ / "missing", "cannot launch " + (runtime_ / "missing").string() +
                                                         ": No such file or directory"}}) {
        SCOPED_TRACE(c.executable);
        const auto answer = sendToApplication(ActionProtocol::pingRequest(), c.executable, {"--hidden"}, launchTimeout);
        ASSERT_FALSE(answer);
        EXPECT_NE(answer.error().find(c.messagePart), std::string::npos) << answer.error();
    }
    if (pid_t pid = 0; std::ifstream(silentPid) >> pid) endIfStillOurs(pid);
    EXPECT_NE(fileContents(log).find("cannot open the display\n"), std::string::npos);
    EXPECT_NE(fileContents(log).find("waiting for the display\n"), std::string::npos);
}

namespace {

// An X display that takes connections and never answers, as one that has
// stopped does, on a loopback port of its own; its number in `number`.
UniqueFd silentXDisplay(int& number) {
    UniqueFd display(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    for (number = 200; display.isValid() && number < 400; ++number) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
        if (::bind(display.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            if (::listen(display.get(), 4) == 0) return display;
            break;
        }
    }
    return UniqueFd();
}

} // namespace

// A start that hangs says in its log how far it got: here it connects to an
// X display that takes the connection and never answers, as one that has
// stopped does.
TEST_F(LaunchOnDemand, AStartThatNeverServesShowsInItsLogTheStepItStoppedAt) {
    int display = 0;
    const UniqueFd silentDisplay = silentXDisplay(display);
    ASSERT_TRUE(silentDisplay.isValid()) << "no free display port";
    ScopedEnvironment environment;
    environment.set("DISPLAY", "127.0.0.1:" + std::to_string(display));
    environment.set("WAYLAND_DISPLAY", std::nullopt);
    environment.set("QT_QPA_PLATFORM", std::nullopt);

    const auto answer = sendToApplication(ActionProtocol::pingRequest(), NAVOREL_TEST_APPLICATION, {"--hidden"}, 3);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("did not start serving within 3 seconds"), std::string::npos) << answer.error();
    const std::string log = fileContents(runtime_ / "state" / "navorel" / "navorel.log");
    for (const auto& step : {"info Application: Starting hidden\n", "info Application: Runtime folder ",
                             "info Application: Connecting to the X display 127.0.0.1:"}) {
        EXPECT_NE(log.find(step), std::string::npos) << step << " is not in the log:\n" << log;
    }
    EXPECT_EQ(log.find("Connected to"), std::string::npos) << log;
}

TEST_F(LaunchOnDemand, ClientsThatDoNotReadLargeAnswersDelayNoPing) {
    ASSERT_GT(runningApplication(), 0);
    // Sixteen clients each ask for four megabytes and never read a byte.
    std::vector<UniqueFd> silent;
    const auto request =
        ActionProtocol::runRequest("NavorelTest_Echo", {{"text", std::string(4096, 'x')}, {"repetitions", 1024}}).dump() + "\n";
    for (int i = 0; i < 16; ++i) {
        auto connection = connectToActionSocket(socketPath());
        ASSERT_TRUE(connection);
        const int small = 4096;
        ::setsockopt(connection->get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::send(connection->get(), request.data(), request.size(), MSG_NOSIGNAL);
        silent.push_back(std::move(*connection));
    }
    // Each answer is on its way once its first bytes arrive.
    for (auto& connection : silent) {
        pollfd answered{connection.get(), POLLIN, 0};
        ASSERT_EQ(::poll(&answered, 1, 30000), 1);
    }
    for (int i = 0; i < 3; ++i) {
        const auto started = Clock::now();
        auto connection = connectToActionSocket(socketPath());
        ASSERT_TRUE(connection);
        const auto answer = exchangeRequest(std::move(*connection), ActionProtocol::pingRequest(), 20);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 1.0);
    }
    const auto echo = runTool({"run", "NavorelTest_Echo", "--param", "text=still served"});
    EXPECT_EQ(echo.status, exitSuccess) << echo.err;
}

TEST_F(LaunchOnDemand, ACrowdOfConnectingClientsNeverEndsAFrontEndWithAUsageError) {
    const pid_t application = runningApplication();
    std::atomic<bool> crowding = true;
    std::vector<std::jthread> crowd;
    for (int i = 0; i < 6; ++i) {
        crowd.emplace_back([&] {
            while (crowding) connectToActionSocket(socketPath());
        });
    }
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const auto run = runTool({"run", "NavorelTest_Echo", "--param", "text=crowded"});
        ASSERT_EQ(run.status, exitSuccess) << run.err;
        EXPECT_EQ(run.outJSON(), json({{"value", "crowded"}}));
    }
    crowding = false;
    EXPECT_EQ(runningApplication(), application);
}

// A connection holds the idle quit from its accept: a request whose bytes
// are still arriving when the quit comes due is answered, and the count
// starts again once it has been.
TEST_F(LaunchOnDemand, ARequestStillArrivingWhenTheQuitIsDueIsAnsweredAndTheCountStartsAfterIt) {
    constexpr double delay = 1.0;
    setShutdownDelay(delay);
    // A long action holds the quit while the slow request connects; its end
    // starts the count.
    const fs::path release = runtime_ / "release";
    const pid_t longRun = spawn(NAVOREL_TEST_TOOL, {"run", "NavorelTest_WaitForFile", "--param", "path=" + release.string()},
                                runtime_ / "wait.out", runtime_ / "wait.err");
    ASSERT_TRUE(eventually([&] { return fs::exists(runtime_ / "release.running"); }))
        << "the action never started: " << fileContents(runtime_ / "wait.err");
    ASSERT_EQ(launches().size(), 1u);
    const pid_t application = launches()[0];

    auto slow = connectToActionSocket(socketPath());
    ASSERT_TRUE(slow) << slow.error().message;
    const std::string request = ActionProtocol::runRequest("NavorelTest_Echo", {{"text", "slow"}}).dump() + "\n";
    const std::size_t half = request.size() / 2;
    ASSERT_EQ(::send(slow->get(), request.data(), half, MSG_NOSIGNAL), static_cast<ssize_t>(half));
    std::ofstream(release).flush();
    EXPECT_EQ(waitForExit(longRun, runLimit), exitSuccess) << fileContents(runtime_ / "wait.err");

    // Only time passing shows that nothing happens: past the moment the quit
    // came due, well within the time a request may take to arrive.
    std::this_thread::sleep_for(std::chrono::duration<double>(2 * delay));
    EXPECT_FALSE(waitForExit(application, 0)) << "the application quit under a request still arriving";
    // The application answers, and starts its count, only once the rest has
    // arrived: so the count starts after this moment. (A moment read once
    // the answer is in comes after the application's, as late as the
    // machine lets the test run again.)
    const auto completed = Clock::now();
    ::send(slow->get(), request.data() + half, request.size() - half, MSG_NOSIGNAL);
    ::shutdown(slow->get(), SHUT_WR);
    std::string answer;
    char buffer[1024];
    for (ssize_t n; (n = ::recv(slow->get(), buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    EXPECT_EQ(json::parse(answer, nullptr, false), json({{"value", "slow"}})) << answer;

    const auto status = waitForExit(application, delay + runLimit);
    ASSERT_TRUE(status) << "still running long after the request was answered";
    EXPECT_EQ(*status, 0);
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - completed).count(), delay);
}

namespace {

// A listening socket at `path`, in place of a stale one.
UniqueFd listenAt(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::unlink(path.c_str());
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 8) != 0) {
        return UniqueFd();
    }
    return listener;
}

// How an application that is quitting meets a front end's connection.
enum class QuittingMeets { neverAccepted, acceptedUnread, partlyRead, readWhole };

// Plays an application that is quitting: waits for one connection, meets it
// as told, and goes as the application does (the socket file first).
void quitUnder(UniqueFd listener, const fs::path& socket, QuittingMeets meets) {
    pollfd waiting{listener.get(), POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(runLimit * 1000)) != 1) return;
    UniqueFd connection;
    if (meets != QuittingMeets::neverAccepted) connection = UniqueFd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    char buffer[65536];
    if (meets == QuittingMeets::partlyRead) ::recv(connection.get(), buffer, sizeof buffer, 0);
    if (meets == QuittingMeets::readWhole) {
        for (ssize_t n; (n = ::recv(connection.get(), buffer, sizeof buffer, 0)) > 0;) {
            if (std::string_view(buffer, n).find('\n') != std::string_view::npos) break;
        }
    }
    ::unlink(socket.c_str());
    listener.reset();
}

} // namespace

// Where the application closed the connection before reading the request
// whole (it was quitting), nothing ran: the front end starts a new
// application and sends the request there. Where it read the request and
// closed without an answer, an action may have run: the front end says so
// and starts nothing.
TEST_F(LaunchOnDemand, ARequestClosedUnreadGoesToANewApplicationAndOneReadButUnansweredDoesNot) {
    struct Case {
        const char* label;
        QuittingMeets meets;
        std::size_t textBytes;
        bool sentAgain;
    };
    const Case cases[] = {
        {"closed with the connection still waiting to be accepted", QuittingMeets::neverAccepted, 5, true},
        {"accepted and closed unread", QuittingMeets::acceptedUnread, 5, true},
        {"a request of megabytes closed part read", QuittingMeets::partlyRead, 4u << 20, true},
        {"read whole and closed without an answer", QuittingMeets::readWhole, 5, false},
    };
    // Made as the application makes it, for the quitting one's socket.
    const auto folder = actionRuntimeFolder();
    ASSERT_TRUE(folder) << folder.error();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text(c.textBytes, 't');
        const auto parameters = runtime_ / "params.json";
        std::ofstream(parameters) << json({{"text", text}}).dump();
        auto listener = listenAt(socketPath());
        ASSERT_TRUE(listener.isValid()) << std::strerror(errno);
        std::jthread quitting(quitUnder, std::move(listener), socketPath(), c.meets);

        const auto run = runTool({"run", "NavorelTest_Echo", "--params", "@" + parameters.string()});
        quitting.join();
        const auto launched = launches();
        if (c.sentAgain) {
            EXPECT_EQ(run.status, exitSuccess) << run.err;
            EXPECT_TRUE(run.status == exitSuccess && run.outJSON()["value"] == text);
            EXPECT_EQ(launched.size(), 1u);
        } else {
            EXPECT_EQ(run.status, exitUnavailable) << run.err;
            EXPECT_EQ(run.errJSON()["message"], "the application closed the connection without an answer");
            EXPECT_TRUE(launched.empty());
        }
        // The next case's quitting application takes the socket.
        for (pid_t pid : launched) endIfStillOurs(pid);
        fs::remove(runtime_ / "launches");
    }
}

namespace {

// Counts the openings of a file, as the system reports them.
class OpeningsOf {
public:
    explicit OpeningsOf(const fs::path& file) : watch_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        ::inotify_add_watch(watch_.get(), file.c_str(), IN_OPEN);
    }

    // Whether the file has been opened `count` times since the watch began,
    // waiting for it at most `seconds`.
    bool reach(int count, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        alignas(inotify_event) char buffer[4096];
        while (seen_ < count) {
            for (ssize_t n; (n = ::read(watch_.get(), buffer, sizeof buffer)) > 0;) {
                for (ssize_t at = 0; at < n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len)
                    ++seen_;
            }
            if (seen_ >= count || Clock::now() >= deadline) break;
            pollfd readable{watch_.get(), POLLIN, 0};
            ::poll(&readable, 1, 50);
        }
        return seen_ >= count;
    }

private:
    UniqueFd watch_;
    int seen_ = 0;
};

} // namespace

// An application that is quitting holds its lock without a socket until it
// has answered what it accepted. A start that meets it (as one launched for a
// request it closed unread does) waits and takes its place, instead of
// handing over to nothing.
TEST_F(LaunchOnDemand, AStartThatMeetsAQuittingApplicationTakesItsPlaceOnceItHasGone) {
    const auto folder = actionRuntimeFolder();
    ASSERT_TRUE(folder) << folder.error();
    const auto lockFile = applicationLockPath(*folder);
    auto quitting = FileLock::acquire(lockFile, FileLock::Wait::no);
    ASSERT_TRUE(quitting && quitting->has_value());
    OpeningsOf openings(lockFile);

    const pid_t started = spawn(NAVOREL_TEST_APPLICATION, {"--hidden"}, runtime_ / "start.out", runtime_ / "start.err");
    // Once at its start, and again while it waits for the lock.
    ASSERT_TRUE(openings.reach(2, 10)) << "the start did not wait for the lock: " << fileContents(runtime_ / "start.err");
    quitting->reset();
    ASSERT_TRUE(eventually([&] { return connectToActionSocket(socketPath()).has_value(); }))
        << "the start never served: " << fileContents(runtime_ / "start.err");
    EXPECT_EQ(runningApplication(), started);
    EXPECT_FALSE(waitForExit(started, 0));
}

namespace {

bool runs(pid_t pid) { return ::kill(pid, 0) == 0; }

} // namespace

// A start that hangs on its display would hold the instance lock for good,
// and every later action would meet it and wait in vain. The front end that
// gave up on it ends it and says so; the next action starts afresh.
TEST_F(LaunchOnDemand, AStartThatNeverServesIsEndedByTheFrontEndThatGaveUpOnIt) {
    int display = 0;
    const UniqueFd silentDisplay = silentXDisplay(display);
    ASSERT_TRUE(silentDisplay.isValid()) << "no free display port";
    std::optional<ScopedEnvironment> onTheSilentDisplay(std::in_place);
    onTheSilentDisplay->set("DISPLAY", "127.0.0.1:" + std::to_string(display));
    onTheSilentDisplay->set("WAYLAND_DISPLAY", std::nullopt);
    onTheSilentDisplay->set("QT_QPA_PLATFORM", std::nullopt);

    const pid_t frontEnd = spawn(NAVOREL_TEST_TOOL, {"run", "NavorelTest_Echo", "--param", "text=hung"},
                                 runtime_ / "hung.out", runtime_ / "hung.err");
    // The launch waits 15 seconds, the ending a few more.
    EXPECT_EQ(waitForExit(frontEnd, 120), exitUnavailable) << fileContents(runtime_ / "hung.err");
    const json error = json::parse(fileContents(runtime_ / "hung.err"), nullptr, false);
    const std::string message = error.value("message", "");
    EXPECT_NE(message.find("did not start serving within 15 seconds; its messages are in "), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("; it has been ended by signal 15 (SIGTERM)")) << message;
    ASSERT_EQ(launches().size(), 1u);
    EXPECT_FALSE(runs(launches()[0])) << "the start that never served still runs";
    const auto folder = actionRuntimeFolder();
    ASSERT_TRUE(folder) << folder.error();
    {
        auto lock = FileLock::acquire(applicationLockPath(*folder), FileLock::Wait::no);
        ASSERT_TRUE(lock) << lock.error();
        EXPECT_TRUE(lock->has_value()) << "the instance lock is still held";
    }

    onTheSilentDisplay.reset();
    const auto echo = runTool({"run", "NavorelTest_Echo", "--param", "text=served"});
    EXPECT_EQ(echo.status, exitSuccess) << echo.err;
    EXPECT_EQ(echo.status == exitSuccess ? echo.outJSON() : json(), json({{"value", "served"}}));
    // The one that never served, and one new application.
    EXPECT_EQ(launches().size(), 2u);
}

// An application started without a display (by a scheduled job, over ssh)
// cannot send keys or show a window. A front end on a display that asks it
// to run an action has it quit and starts one there instead; the actions of
// other workflows that it runs meanwhile end as they would have, and the
// new one starts once the old one has gone.
TEST_F(LaunchOnDemand, AnApplicationWithoutADisplayMakesWayForAFrontEndOnOne) {
    ScopedEnvironment withoutDisplay;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) withoutDisplay.set(name, std::nullopt);
    const fs::path release = runtime_ / "release";
    const pid_t otherWorkflow = spawn(NAVOREL_TEST_TOOL, {"run", "NavorelTest_WaitForFile", "--param", "path=" + release.string()},
                                      runtime_ / "wait.out", runtime_ / "wait.err");
    ASSERT_TRUE(eventually([&] { return fs::exists(runtime_ / "release.running"); }))
        << "the action never started: " << fileContents(runtime_ / "wait.err");
    ASSERT_EQ(launches().size(), 1u);
    const pid_t withoutOne = launches()[0];

    pid_t onTheDisplay = -1;
    {
        // A display no server answers on: the test application runs Qt
        // offscreen, and only what the front end names counts.
        ScopedEnvironment onADisplay;
        onADisplay.set("DISPLAY", ":4242");
        onADisplay.set("QT_QPA_PLATFORM", "offscreen");
        onTheDisplay = spawn(NAVOREL_TEST_TOOL, {"run", "NavorelTest_ProcessInfo"}, runtime_ / "info.out", runtime_ / "info.err");
    }
    // It stops taking requests at once, and goes once the other workflow's action has ended.
    ASSERT_TRUE(eventually([&] { return !fs::exists(socketPath()); })) << fileContents(runtime_ / "info.err");
    EXPECT_TRUE(runs(withoutOne)) << "the application quit under a running action";
    EXPECT_FALSE(waitForExit(onTheDisplay, 0)) << fileContents(runtime_ / "info.err");
    EXPECT_EQ(launches().size(), 1u) << "a new application started while the old one ran";

    std::ofstream(release).flush();
    EXPECT_EQ(waitForExit(otherWorkflow, 20), exitSuccess) << fileContents(runtime_ / "wait.err");
    EXPECT_EQ(json::parse(fileContents(runtime_ / "wait.out")), json({{"value", true}}));
    EXPECT_EQ(waitForExit(withoutOne, 20), 0);
    ASSERT_EQ(waitForExit(onTheDisplay, 30), exitSuccess) << fileContents(runtime_ / "info.err");
    ASSERT_EQ(launches().size(), 2u);
    const pid_t started = launches()[1];
    EXPECT_EQ(json::parse(fileContents(runtime_ / "info.out")), json({{"value", started}}));
    const std::string environment = fileContents("/proc/" + std::to_string(started) + "/environ");
    EXPECT_NE(environment.find(std::string("DISPLAY=:4242\0", 14)), std::string::npos);
}
