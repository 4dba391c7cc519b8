// The front end's part in the key actions: asking before a long run of
// shortcuts is typed, and listing the actions with their options and keys.

#include "Catalog/ActionCatalog.h"
#include "Intents/ActionRegistry.h"
#include "Main/ActionService.h"
#include "NavorelActions/ActionsTool.h"
#include "support/KeyActionsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace navorel;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using KeyActions = navorel::testing::KeyActionsFixture;

// The front end with the application's service in this process.
struct FrontEnd {
    ActionRegistry& registry;
    std::vector<json> requests;
    std::string out, err;

    int operator()(std::vector<std::string> arguments, std::function<bool(const std::string&)> ask) {
        std::ostringstream outStream, errStream;
        ActionService service(registry, nullptr);
        const int status = runActionsTool(arguments, {outStream, errStream,
                                                      [&](const json& request) -> std::expected<std::string, std::string> {
                                                          requests.push_back(request);
                                                          return service.answer(request).dump();
                                                      },
                                                      std::move(ask), nullptr, "/"});
        out = outStream.str();
        err = errStream.str();
        return status;
    }
};

TEST_F(KeyActions, FrontEndAnswersTheConfirmationRequest) {
    const std::vector<std::string> run{"run",   "QxNv_Release_SimulateTyping",
                                       "--param", "targetContext=" + runningTarget().dump(),
                                       "--param", "characters=abcdef",
                                       "--param", "modifiersStatus=enabled",
                                       "--param", "modShift=true"};
    struct Case {
        std::string name;
        bool confirmFlag;
        std::function<bool(const std::string&)> ask;
        int status;
        std::size_t requests;
    };
    std::vector<std::string> asked;
    const std::vector<Case> cases{
        {"--confirm answers beforehand", true, nullptr, exitSuccess, 1},
        {"the terminal says yes", false,
         [&](const std::string& title) {
             asked.push_back(title);
             return true;
         },
         exitSuccess, 2},
        {"the terminal says no", false, [](const std::string&) { return false; }, exitActionError, 2},
        {"nobody to ask declines", false, nullptr, exitActionError, 2},
    };
    for (const auto& [name, confirmFlag, ask, status, requests] : cases) {
        SCOPED_TRACE(name);
        keyboard->clear();
        FrontEnd tool{registry};
        auto arguments = run;
        if (confirmFlag) arguments.push_back("--confirm");
        EXPECT_EQ(tool(arguments, ask), status) << tool.err;
        EXPECT_EQ(tool.requests.size(), requests);
        if (status == exitSuccess) {
            EXPECT_EQ(keyboard->posted().size(), 12u);
        } else {
            EXPECT_EQ(json::parse(tool.err)["type"], "UserCancelledError");
            EXPECT_THAT(keyboard->posted(), IsEmpty());
        }
    }
    EXPECT_THAT(asked, ElementsAre("Simulate Typing"));
}

// Aimed at the frontmost program, a key action refuses one that is no
// browser with the browsers' error, unchanged for callers; a person also
// learns that the target may name any program.
TEST_F(KeyActions, TheFrontmostProgramThatIsNoBrowserGetsAHintToNameTheProgram) {
    const std::string frontmost = IntentValueTraits<TargetContext>::encode(TargetContext::focussed()).dump();
    const std::vector<std::vector<std::string>> runs{
        {"run", "QxNv_Release_SimulateNamedKeyPress", "--param", "namedKey=36", "--param", "targetContext=" + frontmost},
        {"run", "QxNv_Release_SimulateTyping", "--param", "characters=abc", "--param", "targetContext=" + frontmost},
    };
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments[1]);
        FrontEnd tool{registry};
        EXPECT_EQ(tool(arguments, nullptr), exitActionError) << tool.err;
        const json error = json::parse(tool.err);
        EXPECT_EQ(error["error"], "actionError");
        EXPECT_EQ(error["type"], "AppleScriptRuntimeError");
        EXPECT_EQ(error["code"], "frontAppIsNotABrowser");
        EXPECT_EQ(error["message"], "The currently active app is not a supported browser");
        EXPECT_EQ(error["hint"],
                  "The frontmost program counts only when it is a supported browser; to work on any other program, "
                  "name it by its desktop-file id: --param targetContext=org.xfce.mousepad");
        EXPECT_THAT(keyboard->posted(), IsEmpty());
    }
}

TEST(KeyActionsCatalog, ListsTheKeyActionsWithTheirOptionsAndKeys) {
    ActionRegistry registry;
    registerAllActions(registry);
    std::ostringstream out, err;
    ActionService service(registry, nullptr);
    const ActionsToolEnvironment environment{
        out, err, [&](const json& request) -> std::expected<std::string, std::string> { return service.answer(request).dump(); },
        nullptr, nullptr, "/"};
    ASSERT_EQ(runActionsTool({"list"}, environment), exitSuccess) << err.str();
    const json listed = json::parse(out.str());
    std::vector<std::string> names;
    for (const auto& action : listed["actions"]) names.push_back(action["name"]);
    EXPECT_THAT(names, ::testing::IsSupersetOf({"QxNv_Release_SimulateNamedKeyPress", "QxNv_Release_SimulateTyping"}));
    for (const char* name : {"KeyboardModifiersStatus", "PostActionDelay", "TypingDelay"})
        EXPECT_TRUE(listed["enums"].contains(name)) << name;
    EXPECT_TRUE(listed["entities"].contains("NamedKey"));

    out.str("");
    ASSERT_EQ(runActionsTool({"options", "QxNv_Release_SimulateNamedKeyPress", "namedKey"}, environment), exitSuccess);
    const json options = json::parse(out.str());
    ASSERT_EQ(options["sections"].size(), 6u);
    EXPECT_EQ(options["sections"][0]["items"][0]["value"]["keycode"], 51);
}

} // namespace
