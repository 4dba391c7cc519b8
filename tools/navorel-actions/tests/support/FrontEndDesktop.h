#pragma once

#include "TestSupport/AccessibilityDesktop.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/ProgramRun.h"
#include "TestSupport/ScopedEnvironment.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel::testing {

// A desktop of one test's own on which the front end runs actions through
// the application it launches, as a workflow does. The application runs with
// its live accessibility, workspace and keyboard; the programs the test
// starts are its installed applications through desktop entries in a data
// folder of the test's own (no others are installed). It drives and starts
// browsers only in its own profile folders, which lie in the test's folder.
class FrontEndDesktop {
public:
    // `tool` is the front end to run. Null, with `why`, when the desktop
    // cannot be had here.
    static std::unique_ptr<FrontEndDesktop> start(std::string tool, bool withWindowManager, std::string* why);
    // Ends the applications the front end launched and the browsers they started.
    ~FrontEndDesktop();

    const std::filesystem::path& folder() const { return desktop_->folder(); }
    const AccessibilityDesktop& session() const { return *desktop_; }

    // A copy of `program` under a name of this test's own. The workspace
    // knows running programs by their file: the copy keeps programs of
    // other tests on the machine from passing for this test's.
    std::filesystem::path ownCopy(const std::filesystem::path& program, const std::string& name) const;
    // Writes the desktop entry `desktopID` with these contents.
    void install(const std::string& desktopID, const std::string& entry) const;
    // Starts a program on this desktop as a person would: nothing in its
    // environment forces its toolkit's accessibility on.
    std::unique_ptr<ChildProcess> launch(const std::vector<std::string>& arguments) const;
    // Starts one of our fixtures, with Qt's accessibility forced on.
    std::unique_ptr<ChildProcess> launchFixture(const std::vector<std::string>& arguments) const;
    // Waits until the process shows a menu bar on the accessibility bus.
    bool waitForMenuBar(int pid) const;

    // The profile folder in which the application starts the browser with
    // this bundle identifier.
    std::filesystem::path ownProfile(const std::string& bundleIdentifier) const;
    // Ends every browser running in one of the application's own profile
    // folders (a windowed one outlives the application, as a person's
    // browser would) and answers whether none is left.
    bool endOwnBrowsers() const;

    // Runs the action through the front end.
    ProgramRun run(const std::string& action, const nlohmann::json& parameters) const;
    // The run as one line: "item: <path>", "value: <JSON>", "nothing",
    // "<type>.<code>: <message>" for an action error, else the exit status
    // and what went to standard error. An item or value answered is kept in
    // `lastValue`.
    std::string outcome(const std::string& action, const nlohmann::json& parameters);
    // The same line for a run the caller made (several may run at once);
    // an item or value answered goes to `value` when given.
    static std::string outcomeOf(const ProgramRun& ran, nlohmann::json* value = nullptr);

    nlohmann::json lastValue;

private:
    FrontEndDesktop(std::string tool, std::unique_ptr<AccessibilityDesktop> desktop);

    std::string tool_;
    std::unique_ptr<AccessibilityDesktop> desktop_;
    ScopedEnvironment environment_;
};

// The processes of this user whose command line names `program` (its path).
std::vector<int> processesRunning(const std::filesystem::path& program);

// The processes whose program file is `program` (not the launchers or
// interpreters that start it).
std::vector<int> processesOfProgramFile(const std::filesystem::path& program);

// The process owning the window the window manager has made active on the
// display this process's environment names.
std::optional<int> processInFront();

} // namespace navorel::testing
