// Timings of the action front end against a warm application and a private
// headless Chromium, beside a minimal DevTools client doing the same step:
//
//   taskset -c 2-7 navorel-bench [--samples N] [--tabs 1,51,501] [--front-end PATH]
//
// Every sample is a fresh process, as a workflow step is; the table shows
// medians. The browser runs in the application's own profile folder of a
// temporary session (NAVOREL_BROWSERS=own), so nothing else is touched.
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "DevTools/ChromiumProcess.h"
#include "DevTools/DevToolsConnection.h"
#include "MinimalClient.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "TestSupport/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace navorel;
using namespace navorel::bench;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const std::string chromium = "org.chromium.chromium";
const std::string fieldExpression = "document.querySelector('[name=\"city\"]').value";

struct BenchFailure {
    std::string what;
};

// Unwinds, so the session's application, browser and folder go.
[[noreturn]] void fail(const std::string& what) { throw BenchFailure{what}; }

// Every process's id, from /proc.
std::vector<pid_t> processIDs() {
    std::vector<pid_t> pids;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stoi(name));
    }
    return pids;
}

// A process's name and the fields of its /proc stat after the name (its
// state first); no fields when it is gone.
struct ProcessStat {
    std::string name;
    std::vector<std::string> fields;
};
ProcessStat processStat(pid_t pid) {
    const std::string stat = fileContents("/proc/" + std::to_string(pid) + "/stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    ProcessStat parsed{stat.substr(open + 1, close - open - 1), {}};
    std::istringstream rest(stat.substr(close + 1));
    for (std::string field; rest >> field;) parsed.fields.push_back(field);
    return parsed;
}

// The temporary session: its folders, the environment every child inherits,
// and the applications that come to us once their front end has ended.
class Session {
public:
    Session() {
        char pattern[] = "/tmp/navorel-bench-XXXXXX";
        if (!::mkdtemp(pattern)) fail("cannot make a temporary folder");
        root_ = pattern;
        for (const char* folder : {"runtime", "data", "config", "state", "browser-config", "browser-cache", "tmp"})
            fs::create_directories(root_ / folder);
        ::chmod((root_ / "runtime").c_str(), 0700);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        ::setenv("NAVOREL_BROWSERS", "own", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }

    ~Session() {
        stopApplications();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Ends the applications the front end started, as their idle quit would.
    void stopApplications() {
        for (pid_t pid : children()) ::kill(pid, SIGTERM);
        eventually([&] {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            return children().empty();
        }, std::chrono::seconds(10));
        for (pid_t pid : children()) ::kill(pid, SIGKILL);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    const fs::path& root() const { return root_; }
    std::vector<pid_t> applications() const { return children(); }
    fs::path profile() const { return root_ / "data" / "navorel" / "browsers" / chromium; }

private:
    // Applications the front end left to us (the browser is a child of ours
    // anyway and ends with its process group).
    static std::vector<pid_t> children() {
        std::vector<pid_t> found;
        for (pid_t pid : processIDs()) {
            const ProcessStat stat = processStat(pid);
            // The parent's id follows the state.
            if (stat.fields.size() > 1 && stat.fields[1] == std::to_string(::getpid()) && stat.name == "navorel")
                found.push_back(pid);
        }
        return found;
    }

    fs::path root_;
};

json tabTargets(DevToolsConnection& control) {
    auto listed = control.call("Target.getTargets", {{"filter", json::array({{{"type", "tab"}}})}});
    return listed && listed->contains("targetInfos") ? (*listed)["targetInfos"] : json::array();
}

// Opens tabs until the browser has `count`, each with a page of its own, and
// waits until every one shows its title. `meanwhile` runs after every few
// tabs, as a workflow's steps would while the user opens them.
void openTabs(DevToolsConnection& control, TestPageServer& pages, std::size_t count, const std::function<void()>& meanwhile) {
    std::size_t have = tabTargets(control).size();
    std::vector<DevToolsConnection::PendingCall> pending;
    for (std::size_t i = have; i < count; ++i) {
        const std::string path = "/tab/" + std::to_string(i);
        pages.setPage(path, {.body = "<title>Tab " + std::to_string(i) + "</title><p>tab " + std::to_string(i) + "</p>"});
        pending.push_back(control.send("Target.createTarget", {{"url", pages.url(path)}}));
        if (pending.size() == 25) {
            for (auto& call : pending) control.await(call, Clock::now() + std::chrono::seconds(60), "Target.createTarget");
            pending.clear();
            meanwhile();
        }
    }
    for (auto& call : pending) control.await(call, Clock::now() + std::chrono::seconds(60), "Target.createTarget");
    const bool ready = eventually([&] {
        const json tabs = tabTargets(control);
        if (tabs.size() != count) return false;
        for (const auto& tab : tabs) {
            const std::string title = tab.value("title", "");
            if (!title.starts_with("Tab ") && title != "Form") return false;
        }
        return true;
    }, std::chrono::seconds(600));
    if (!ready) fail("the browser did not show " + std::to_string(count) + " loaded tabs in time");
}

// The application's resident memory and the anonymous part of it, once it
// has been idle long enough to give back what its actions freed.
std::string applicationMemory(const Session& session) {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const auto applications = session.applications();
    if (applications.size() != 1) return "no single application running";
    std::istringstream status(fileContents("/proc/" + std::to_string(applications.front()) + "/status"));
    std::string text;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:") || line.starts_with("RssAnon:")) {
            std::istringstream fields(line);
            std::string name;
            long kilobytes = 0;
            fields >> name >> kilobytes;
            char part[64];
            std::snprintf(part, sizeof part, "%s%s %.1f MB", text.empty() ? "" : ", ", name.c_str(), kilobytes / 1024.0);
            text += part;
        }
    }
    return text;
}

json valueOf(const ProgramRun& run) {
    auto parsed = json::parse(run.out, nullptr, false);
    return parsed.is_object() && parsed.contains("value") ? parsed["value"] : json();
}

// A field of a process's /proc status, in megabytes.
double statusMegabytes(pid_t pid, std::string_view field) {
    std::istringstream status(fileContents("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with(field)) continue;
        std::istringstream fields(line.substr(field.size()));
        long kilobytes = 0;
        fields >> kilobytes;
        return kilobytes / 1024.0;
    }
    return 0;
}

// A page of `megabytes` of plain paragraphs that selects all of itself once
// loaded, as a person pressing Ctrl+A would.
std::string selectedParagraphsPage(std::size_t megabytes) {
    std::string body = "<title>Large</title><script>addEventListener('load', () => "
                       "{ getSelection().selectAllChildren(document.body); document.title = 'Selected'; })</script>";
    const std::string paragraph =
        "<p>Paragraph of a large page, with words enough to wrap over a line or two in a browser window.</p>\n";
    while (body.size() < megabytes << 20) body += paragraph;
    return body;
}

// For each size, a fresh application reads the details of a tab whose page
// of that many megabytes is selected: its peak memory over its memory
// before, against the page's size.
void pageMemory(Session& session, DevToolsConnection& control, TestPageServer& pages, const std::string& actions,
                const std::vector<std::size_t>& sizes) {
    std::printf("\n%8s %12s %12s %14s %12s %10s %8s\n", "page", "answer", "time", "before", "peak", "growth", "ratio");
    for (const std::size_t megabytes : sizes) {
        const std::string path = "/large/" + std::to_string(megabytes);
        const std::string page = selectedParagraphsPage(megabytes);
        pages.setPage(path, {.body = page});
        auto created = control.call("Target.createTarget", {{"url", pages.url(path)}});
        if (!created) fail("cannot open the large page");
        const std::string target = created->value("targetId", "");
        if (!eventually([&] {
                for (const auto& tab : tabTargets(control)) {
                    if (tab.value("url", "") == pages.url(path) && tab.value("title", "") == "Selected") return true;
                }
                return false;
            }, std::chrono::seconds(120)))
            fail("the large page did not load");

        session.stopApplications();
        const ProgramRun listing =
            runProgram({actions, "run", "QxNv_Release_GetListOfTabs", "--param", "targetContext=" + chromium});
        json tab;
        for (const auto& listed : valueOf(listing)) {
            if (listed.is_object() && listed.value("url", "") == pages.url(path)) tab = listed;
        }
        const auto applications = session.applications();
        if (tab.is_null() || applications.size() != 1) fail("the application did not list the large page's tab");
        const pid_t application = applications.front();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = statusMegabytes(application, "VmRSS:");
        // Resets the peak to what the process holds now.
        std::ofstream(fs::path("/proc") / std::to_string(application) / "clear_refs") << "5";
        const json parameters{{"targetContext", chromium}, {"tabSelection", "specificTab"}, {"targetTab", tab}};
        const ProgramRun details =
            runProgram({actions, "run", "QxNv_Release_GetDetailsOfTab", "--params", parameters.dump()});
        if (details.status != 0) fail("Get Details of Tab failed: " + details.out.substr(0, 300));
        const double peak = statusMegabytes(application, "VmHWM:");
        const double pageMegabytes = page.size() / 1048576.0;
        std::printf("%5.1f MB %9.1f MB %9.1f s %11.1f MB %9.1f MB %7.1f MB %7.1f×\n", pageMegabytes,
                    details.out.size() / 1048576.0, details.took.count() / 1000.0, before, peak, peak - before,
                    (peak - before) / pageMegabytes);
        control.call("Target.closeTarget", {{"targetId", target}});
    }
}

struct Row {
    std::string step;
    double frontEnd = 0;
    double minimal = 0;            // the settled floor; 0: no minimal counterpart
    double minimalBackToBack = 0;  // the floor sampled without settling
    std::string goal;
};

// CPU time (clock ticks) used so far by the processes of a process group.
long groupTicks(const std::vector<pid_t>& members) {
    long ticks = 0;
    for (pid_t pid : members) {
        // utime and stime: the 12th and 13th fields after the name.
        const ProcessStat stat = processStat(pid);
        if (stat.fields.size() > 12) ticks += std::stol(stat.fields[11]) + std::stol(stat.fields[12]);
    }
    return ticks;
}

std::vector<pid_t> groupMembers(pid_t group) {
    std::vector<pid_t> members;
    for (pid_t pid : processIDs()) {
        if (::getpgid(pid) == group) members.push_back(pid);
    }
    return members;
}

// The browser's CPU use, in clock ticks per second over a short window.
double ticksPerSecond(pid_t browserGroup, std::chrono::milliseconds window) {
    const auto members = groupMembers(browserGroup);
    const long before = groupTicks(members);
    const auto start = Clock::now();
    std::this_thread::sleep_for(window);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A member that ended meanwhile takes its ticks with it: no work seen.
    return std::max(0L, groupTicks(members) - before) / seconds;
}

// What the browser burns at rest with its current tabs: a browser with
// hundreds of tabs never goes quiet, so "quiet" is measured, not assumed.
// After the tabs opened it first works through them for many seconds; its
// rest is reached once the load stops falling (a second that is not clearly
// below the quietest one so far), and is the lowest of those seconds.
double restingLoad(pid_t browserGroup, std::chrono::seconds longest) {
    const auto deadline = Clock::now() + longest;
    double quietest = ticksPerSecond(browserGroup, std::chrono::seconds(1));
    int level = 0;
    while (Clock::now() < deadline && level < 3) {
        const double load = ticksPerSecond(browserGroup, std::chrono::seconds(1));
        level = load > 0.8 * quietest ? level + 1 : 0;
        quietest = std::min(quietest, load);
    }
    return quietest;
}

// Waits until the browser has stopped working on the previous sample (a
// client's disconnect keeps it busy for a while at hundreds of tabs): its
// load over a quarter second no more than at rest, give or take a clock
// tick, for at most `longest`.
struct Browser {
    pid_t group = 0;
    double rest = 0;  // ticks per second
};
void settle(const Browser& browser, std::chrono::seconds longest = std::chrono::seconds(5)) {
    constexpr auto window = std::chrono::milliseconds(250);
    const double tickSlack = 1.0 / std::chrono::duration<double>(window).count();
    const auto deadline = Clock::now() + longest;
    while (Clock::now() < deadline) {
        if (ticksPerSecond(browser.group, window) <= 1.2 * browser.rest + tickSlack) return;
    }
}

// Median of fresh runs, each once the browser has settled, or back to back.
double medianTime(const Browser& browser, int samples, const std::vector<std::string>& arguments,
              const std::function<bool(const ProgramRun&)>& check, bool settled = true) {
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        if (settled) settle(browser);
        const ProgramRun run = runProgram(arguments);
        if (!check(run)) fail("a sample went wrong: " + arguments.at(1) + " " + (arguments.size() > 2 ? arguments[2] : "") +
                              " (exit " + std::to_string(run.status) + "): " + run.out.substr(0, 300));
        times.push_back(run.took.count());
    }
    return median(times);
}

std::vector<std::size_t> parseCounts(const std::string& text) {
    std::vector<std::size_t> counts;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) counts.push_back(std::stoul(item));
    return counts;
}

std::string ratioText(double frontEnd, double minimal) {
    if (minimal <= 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f×", frontEnd / minimal);
    return text;
}

void printHeader(int samples) {
    std::printf("\nmedians of %d fresh processes (fewer at 501 tabs), each once the browser had settled;\n"
                "the minimal client's floor also back to back, as a workflow running steps in a row meets it\n",
                samples);
    std::printf("%-48s %16s %16s %16s %8s  %s\n", "step", "navorel-actions", "minimal client", "back to back", "ratio",
                "goal");
}

void printRow(const Row& row) {
    const auto milliseconds = [](double value) {
        char text[32] = "";
        if (value > 0) std::snprintf(text, sizeof text, "%.1f ms", value);
        return std::string(text);
    };
    std::printf("%-48s %16s %16s %16s %8s  %s\n", row.step.c_str(), milliseconds(row.frontEnd).c_str(),
                milliseconds(row.minimal).c_str(), milliseconds(row.minimalBackToBack).c_str(),
                ratioText(row.frontEnd, row.minimal).c_str(), row.goal.c_str());
}

} // namespace

int runBench(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "raw-evaluate")
        return rawEvaluate(static_cast<unsigned short>(std::atoi(argv[2])), argv[3], argv[4], argv[5]);
    if (argc == 4 && std::string(argv[1]) == "raw-list")
        return rawListTabs(static_cast<unsigned short>(std::atoi(argv[2])), argv[3]);
    if (argc == 4 && std::string(argv[1]) == "raw-list-loading")
        return rawListTabsWithLoading(static_cast<unsigned short>(std::atoi(argv[2])), argv[3]);

    int samples = 15;
    std::vector<std::size_t> counts{1, 51, 501};
    bool memoryOnly = false;
    std::vector<std::size_t> pageSizes;
    // A run takes many minutes, so anything it does not know stops it at once.
    // --front-end times another build's navorel-actions (with its navorel
    // beside it), for a before and after in one run.
    std::string actions = NAVOREL_ACTIONS;
    // --memory shows the application's memory instead of timings: after its
    // start, after 300 page actions and after 20 listings of the last count
    // of tabs.
    // --page-memory 1,5,20 shows instead the application's peak memory
    // while it reads the details of a tab whose page of that many
    // megabytes is selected.
    constexpr const char* usage =
        "usage: navorel-bench [--samples N] [--tabs 1,51,501] [--front-end PATH] [--memory] [--page-memory 1,5,20]";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::puts(usage);
            return 0;
        }
        if (option == "--memory") {
            memoryOnly = true;
            continue;
        }
        if (i + 1 == argc) fail(usage);
        const std::string value = argv[++i];
        if (option == "--samples") samples = std::max(1, std::atoi(value.c_str()));
        else if (option == "--tabs") counts = parseCounts(value);
        else if (option == "--front-end") actions = value;
        else if (option == "--page-memory") pageSizes = parseCounts(value);
        else fail(usage);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    Session session;
    TestPageServer pages;
    pages.setPage("/form", {.body = "<!doctype html><title>Form</title><input name=city value=Lisbon>"});
    auto executable = TestBrowser::chromiumExecutable();
    if (!executable) fail("Chromium is not installed");
    ChromiumProcess::Options options;
    options.executable = *executable;
    options.userDataDir = session.profile();
    options.headless = true;
    options.dieWithParent = true;
    options.extraArguments = {pages.url("/form")};
    options.environment = {{"XDG_CONFIG_HOME", (session.root() / "browser-config").string()},
                           {"XDG_CACHE_HOME", (session.root() / "browser-cache").string()},
                           {"TMPDIR", (session.root() / "tmp").string()}};
    auto browser = ChromiumProcess::start(options);
    if (!browser) fail(browser.error());
    struct BrowserStop {
        ChromiumProcess& process;
        ~BrowserStop() { process.terminate(); }
    } stop{*browser};
    const auto endpoint = browser->endpoint();
    auto control = DevToolsConnection::connect("127.0.0.1", endpoint.port, endpoint.browserPath);
    if (!control) fail(control.error().message);

    std::string pageTarget;
    if (!eventually([&] {
            auto listed = (*control)->call("Target.getTargets");
            if (!listed) return false;
            for (const auto& info : (*listed)["targetInfos"]) {
                if (info.value("type", "") == "page" && info.value("title", "") == "Form")
                    pageTarget = info.value("targetId", "");
            }
            return !pageTarget.empty();
        }, std::chrono::seconds(30)))
        fail("the form page did not load");

    const std::string port = std::to_string(endpoint.port);
    const std::vector<std::string> help{actions, "--help"};
    const std::vector<std::string> list{actions, "run", "QxNv_Release_GetListOfTabs", "--param", "targetContext=" + chromium};
    const std::vector<std::string> rawList{self, "raw-list", port, endpoint.browserPath};
    const std::vector<std::string> rawListWithLoading{self, "raw-list-loading", port, endpoint.browserPath};
    const std::vector<std::string> rawEvaluate{self, "raw-evaluate", port, endpoint.browserPath, pageTarget, fieldExpression};

    // The first run starts the application; the form's tab comes out of a listing.
    ProgramRun first = runProgram(list);
    std::printf("first action (starts the application): %.0f ms\n", first.took.count());
    json formTab;
    for (const auto& tab : valueOf(first)) {
        if (tab.is_object() && tab.value("url", "") == pages.url("/form")) formTab = tab;
    }
    if (formTab.is_null()) fail("the application did not list the form's tab: " + first.out.substr(0, 300));
    const auto fieldAction = [&](const json& tab) {
        json parameters{{"targetContext", chromium},      {"tabSelection", "specificTab"}, {"targetTab", tab},
                        {"formFieldSelection", "elementNameAttribute"}, {"fieldTargetSpec", "city"}};
        return std::vector<std::string>{actions, "run", "QxNv_Release_GetFormFieldValue", "--params", parameters.dump()};
    };
    const auto field = fieldAction(formTab);
    const auto fieldByFullID = fieldAction(formTab.value("fullID", ""));
    const auto answersLisbon = [](const ProgramRun& run) { return run.status == 0 && valueOf(run) == "Lisbon"; };
    const auto printsLisbon = [](const ProgramRun& run) { return run.status == 0 && run.out == "\"Lisbon\"\n"; };
    Browser quiet{.group = browser->pid()};
    quiet.rest = restingLoad(quiet.group, std::chrono::seconds(30));
    // Warm: the application has made its connection and attached to the page.
    medianTime(quiet, 3, field, answersLisbon);
    if (!pageSizes.empty()) {
        pageMemory(session, **control, pages, actions, pageSizes);
        return 0;
    }
    if (memoryOnly) {
        std::printf("application after its start: %s\n", applicationMemory(session).c_str());
        medianTime(quiet, 297, field, answersLisbon, false);
        std::printf("application after 300 page actions: %s\n", applicationMemory(session).c_str());
        const std::size_t count = counts.back();
        openTabs(**control, pages, count, [&] { runProgram(field); });
        quiet.rest = restingLoad(quiet.group, std::chrono::seconds(60));
        const auto listsAll = [count](const ProgramRun& run) { return run.status == 0 && valueOf(run).size() == count; };
        medianTime(quiet, 20, list, listsAll, false);
        std::printf("application after 20 listings of %zu tabs: %s\n", count, applicationMemory(session).c_str());
        return 0;
    }

    printHeader(samples);
    printRow({"navorel-actions --help", medianTime(quiet, samples, help, [](const ProgramRun&) { return true; })});
    const auto within = [](double frontEnd, double floor, double factor, const char* text) {
        return std::string(text) + (frontEnd <= factor * floor ? ": met" : ": missed");
    };
    for (std::size_t count : counts) {
        // The application stays running while the tabs open: without a step
        // for 120 s it would quit, and the next one would meet every tab anew.
        openTabs(**control, pages, count, [&] { runProgram(field); });
        const std::string tabs = std::to_string(count) + (count == 1 ? " tab" : " tabs");
        const auto listsAll = [count](const ProgramRun& run) { return run.status == 0 && valueOf(run).size() == count; };
        const auto countsAll = [count](const ProgramRun& run) {
            return run.status == 0 && run.out == std::to_string(count) + "\n";
        };
        const int few = count > 100 ? std::max(3, samples / 2) : samples;
        // The first listing after the tabs appeared meets them for the first
        // time. Hundreds of new tabs keep the browser itself busy for many
        // seconds after they loaded; a listing then would time the browser.
        quiet.rest = restingLoad(quiet.group, std::chrono::seconds(60));
        std::printf("browser at rest with %s: %.0f%% of a core\n", tabs.c_str(),
                    100.0 * quiet.rest / static_cast<double>(::sysconf(_SC_CLK_TCK)));
        const double firstListing = medianTime(quiet, 1, list, listsAll);
        const double rawListing = medianTime(quiet, few, rawList, countsAll);
        const double rawListingBackToBack = medianTime(quiet, few, rawList, countsAll, false);
        printRow({"Get Browser Tabs, first after opening, " + tabs, firstListing, rawListing, rawListingBackToBack,
                        count > 1 ? within(firstListing, rawListing, 2, "≤ 2×") : ""});
        // After an idle quit, a new application knows none of the tabs: a
        // tab's loading state is only learnt from its page, so the floor here
        // is a minimal client that attaches to every page and reads it. The
        // application's own start is part of the step.
        if (count > 1) {
            session.stopApplications();
            const double newApplication = medianTime(quiet, 1, list, listsAll);
            const double rawWithLoading = medianTime(quiet, 1, rawListWithLoading, countsAll);
            printRow({"Get Browser Tabs, new application, " + tabs, newApplication, rawWithLoading, 0,
                      "floor: reading every page; includes the start"});
        }
        const double listing = medianTime(quiet, few, list, listsAll);
        std::string listGoal = within(listing, rawListing, 1.5, "≤ 1.5×");
        if (count > 100) listGoal += listing < 200 ? ", < 200 ms: met" : ", < 200 ms: missed";
        printRow({"Get Browser Tabs, " + tabs, listing, rawListing, rawListingBackToBack, listGoal});

        const double rawAction = medianTime(quiet, samples, rawEvaluate, printsLisbon);
        const double rawActionBackToBack = medianTime(quiet, samples, rawEvaluate, printsLisbon, false);
        const double action = medianTime(quiet, samples, field, answersLisbon);
        printRow({"Get Form Field Value, tab as JSON, " + tabs, action, rawAction, rawActionBackToBack,
                        within(action, rawAction, 1.5, "≤ 1.5×")});
        const double byFullID = medianTime(quiet, samples, fieldByFullID, answersLisbon);
        printRow({"Get Form Field Value, tab by fullID, " + tabs, byFullID, rawAction, rawActionBackToBack,
                        within(byFullID, rawAction, 1.5, "≤ 1.5×")});
    }

    return 0;
}

int main(int argc, char** argv) {
    try {
        return runBench(argc, argv);
    } catch (const BenchFailure& failure) {
        std::fprintf(stderr, "navorel-bench: %s\n", failure.what.c_str());
        return 1;
    }
}
