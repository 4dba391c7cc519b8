// Programs whose files have one name in different folders (a/prog, b/prog),
// each with its own desktop entry, through the front end and the
// application it launches: an action aimed at one never reaches the other,
// and with both running each is found as itself. A windowless c/prog of the
// same name is never taken for either.

#include "support/FrontEndDesktop.h"
#include "support/TextFieldProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using navorel::testing::FrontEndDesktop;
using navorel::testing::TextFieldProcess;
namespace fs = std::filesystem;

namespace {

// The processes running `program` (the application may have started the
// named program itself).
std::vector<int> pidsRunning(const fs::path& program) {
    const fs::path file = fs::canonical(program);
    std::vector<int> pids;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        const auto executable = fs::read_symlink(it->path() / "exe", unreadable);
        if (!unreadable && executable == file) pids.push_back(std::atoi(it->path().filename().c_str()));
    }
    return pids;
}

void endProcessesRunning(const fs::path& program) {
    for (const int pid : pidsRunning(program)) ::kill(pid, SIGKILL);
    ASSERT_TRUE(eventually([&] { return pidsRunning(program).empty(); }));
}

// An action that failed: neither an item, a value nor nothing answered.
bool isFailure(const std::string& outcome) {
    return outcome != "nothing" && !outcome.starts_with("item: ") && !outcome.starts_with("value: ");
}

// Aimed at a program that does not run, an action either starts it and
// acts on it or fails naming it; whichever, it touches no other.
bool isStartedOrAClearFailure(const std::string& outcome, const std::string& success, const std::string& name) {
    return outcome == success || (isFailure(outcome) && outcome.find(name) != std::string::npos);
}

class SameNamedPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, true, &why);
        if (!desktop) FAIL() << why;
        for (const char* folder : {"a", "b", "c"}) fs::create_directories(desktop->folder() / folder);
        // Windowless, and of the same file name.
        fs::copy_file("/bin/sleep", program("c"));
        desktop->install("org.navorel.same.c.desktop",
                         "[Desktop Entry]\nType=Application\nName=Same C\nExec=" + program("c").string() + " 600\n");
        windowless = desktop->launch({program("c").string(), "600"});
        ASSERT_TRUE(windowless);
    }

    fs::path program(const std::string& folder) const { return desktop->folder() / folder / "prog"; }

    // Installs `fixture` as <folder>/prog under the entry org.navorel.same.<folder>,
    // its Exec line giving it `arguments`.
    void install(const std::string& folder, const fs::path& fixture, const std::string& arguments) {
        fs::copy_file(fixture, program(folder));
        fs::permissions(program(folder), fs::perms::owner_all, fs::perm_options::add);
        desktop->install("org.navorel.same." + folder + ".desktop", "[Desktop Entry]\nType=Application\nName=Same " +
                                                                        folder + "\nExec=" + program(folder).string() +
                                                                        " " + arguments + "\n");
    }

    static std::string target(const std::string& folder) { return "org.navorel.same." + folder; }

    std::unique_ptr<FrontEndDesktop> desktop;
    std::unique_ptr<ChildProcess> windowless;
};

TEST_F(SameNamedPrograms, MenuActionsPressOnlyInTheNamedOne) {
    const auto record = [&](const std::string& folder) { return desktop->folder() / (folder + ".record"); };
    // The entries alike but for their program's folder: no argument tells
    // the programs apart.
    for (const char* folder : {"a", "b"}) install(folder, NAVOREL_QT_MENU_FIXTURE, "");
    const auto startFixture = [&](const std::string& folder) {
        auto fixture = desktop->launchFixture({program(folder).string(), "--record", record(folder).string()});
        EXPECT_TRUE(fixture && desktop->waitForMenuBar(fixture->pid())) << folder << " never showed its menus";
        return fixture;
    };
    auto b = startFixture("b");
    ASSERT_TRUE(b);

    // Only b runs: aimed at a, nothing is pressed in b.
    const std::string first = desktop->outcome("QxNv_Release_SelectMenuItem", {{"targetContext", target("a")},
                                                                                {"selectionOption", "path"},
                                                                                {"path", "File > Save"}});
    EXPECT_TRUE(isStartedOrAClearFailure(first, "item: File > Save", "Same a")) << first;
    // What b was given would show before what it is given next.
    ASSERT_EQ(desktop->outcome("QxNv_Release_SelectMenuItem",
                               {{"targetContext", target("b")}, {"selectionOption", "path"}, {"path", "Edit > Copy"}}),
              "item: Edit > Copy");
    ASSERT_TRUE(eventually([&] { return !fileContents(record("b")).empty(); }));
    EXPECT_EQ(fileContents(record("b")), "Edit > Copy\n");

    // Both run: each is found as itself.
    endProcessesRunning(program("a"));
    fs::remove(record("a"));
    auto a = startFixture("a");
    ASSERT_TRUE(a);
    for (const auto& [folder, path] : {std::pair<std::string, std::string>{"a", "File > New"}, {"b", "File > Save"}}) {
        EXPECT_EQ(desktop->outcome("QxNv_Release_SelectMenuItem",
                                   {{"targetContext", target(folder)}, {"selectionOption", "path"}, {"path", path}}),
                  "item: " + path)
            << folder;
    }
    EXPECT_TRUE(eventually([&] { return fileContents(record("a")) == "File > New\n"; })) << fileContents(record("a"));
    EXPECT_TRUE(eventually([&] { return fileContents(record("b")) == "Edit > Copy\nFile > Save\n"; }))
        << fileContents(record("b"));

    // The windowless one of the same name shows no menus, and is not taken for the others.
    const std::string windowlessOutcome =
        desktop->outcome("QxNv_Release_GetMenuItemReference", {{"targetContext", target("c")}, {"title", "Save"}});
    EXPECT_TRUE(isFailure(windowlessOutcome)) << windowlessOutcome;
    EXPECT_EQ(fileContents(record("a")), "File > New\n");
    EXPECT_EQ(fileContents(record("b")), "Edit > Copy\nFile > Save\n");
}

TEST_F(SameNamedPrograms, TypingReachesOnlyTheNamedOne) {
    for (const char* folder : {"a", "b"})
        install(folder, NAVOREL_QT_TEXT_FIELD, (desktop->folder() / (std::string(folder) + "-started.txt")).string());
    const auto startField = [&](const std::string& folder) {
        return TextFieldProcess::start(program(folder).string(), desktop->session().display(), desktop->folder());
    };
    const auto typing = [&](const std::string& folder, const std::string& text) {
        return desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", target(folder)}, {"characters", text}});
    };
    auto b = startField("b");
    ASSERT_TRUE(b) << "b's field did not get the focus";

    // Only b runs: aimed at a, no key reaches b.
    const std::string first = typing("a", "into a ");
    EXPECT_TRUE(isStartedOrAClearFailure(first, "nothing", "Same a")) << first;
    // Whatever had arrived in b would come before this.
    ASSERT_EQ(typing("b", "!"), "nothing");
    EXPECT_EQ(b->waitForText("!", 30), "!");

    // Both run: each gets its own keys.
    endProcessesRunning(program("a"));
    auto a = startField("a");
    ASSERT_TRUE(a) << "a's field did not get the focus";
    ASSERT_EQ(typing("b", "b1"), "nothing");
    EXPECT_EQ(b->waitForText("!b1", 30), "!b1");
    ASSERT_EQ(typing("a", "a1"), "nothing");
    EXPECT_EQ(a->waitForText("a1", 30), "a1");
    EXPECT_EQ(b->text(), "!b1");

    // The windowless one of the same name takes no keys, and none go to the others.
    const std::string windowlessOutcome = typing("c", "c1");
    EXPECT_TRUE(isFailure(windowlessOutcome)) << windowlessOutcome;
    ASSERT_EQ(typing("a", "a2"), "nothing");
    EXPECT_EQ(a->waitForText("a1a2", 30), "a1a2");
    EXPECT_EQ(b->text(), "!b1");
}

} // namespace
