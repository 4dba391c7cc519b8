/*
 * Tests the action service that answers a front end's requests, and the resolution of action
 * names. The service tests cover running an action and reporting its value or error, activation by
 * a second start, and making way for a front end that has a display. They also cover refusing
 * unknown requests, making an action once per run, finding a browser without listing every
 * application, and reporting blank values. The name tests cover lookup by name without its prefix,
 * by title in any case or spacing, near-miss suggestions, and ambiguous titles.
 */
#include "Main/ActionService.h"

#include "ActionTransport/ActionProtocol.h"
#include "Catalog/ActionCatalog.h"
#include "DiagnosticActions.h"
#include "Dependencies/DependencyValues.h"
#include "Main/ActionNames.h"
#include "ScriptHost/ScriptHost.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

TEST(ActionService, RunsActionsAndAnswersTheirOutcome) {
    ActionRegistry registry;
    diagnostics::registerDiagnosticActions(registry);
    // The null callback means no activation happens; runs need none.
    ActionService service(registry, nullptr);
    const auto version = ActionProtocol::version;
    // A run request answers with the action's result under "value".
    EXPECT_EQ(service.answer(ActionProtocol::runRequest("NavorelTest_Echo", {{"text", "a"}})), json({{"value", "a"}}));
    // A run with no parameters at all gets the echo action's needsValue error.
    EXPECT_EQ(service.answer({{"request", "run"}, {"protocol", version}, {"action", "NavorelTest_Echo"}})["error"], "needsValue");
    // Parameters given as a string rather than an object are refused as a usage error.
    EXPECT_EQ(service.answer({{"request", "run"}, {"protocol", version}, {"action", "NavorelTest_Echo"}, {"parameters", "text"}})["error"],
              "usage");
}

TEST(ActionService, ASecondStartActivatesTheApplication) {
    ActionRegistry registry;
    int activations = 0;
    ActionService service(registry, [&] { ++activations; });
    // Only an activate request calls the callback; ping answers the same empty object without it,
    // leaving the count at 1.
    EXPECT_EQ(service.answer({{"request", "activate"}}), json::object());
    EXPECT_EQ(service.answer({{"request", "ping"}}), json::object());
    EXPECT_EQ(activations, 1);
}

// Only an application without a display makes way, and only for a front
// end on one: a request from a front end without a display runs, as does
// every request where the application has a display.
TEST(ActionService, AnApplicationWithoutADisplayMakesWayForAFrontEndOnOne) {
    ActionRegistry registry;
    diagnostics::registerDiagnosticActions(registry);
    struct Case {
        const char* label;
        bool applicationHasDisplay;
        ActionProtocol::DisplayVariables frontEndDisplay;
        json answer;
    };
    const json echoed = {{"value", "a"}};
    // Each case pairs whether the application has a display with the front end's display variables
    // and the answer expected.
    const Case cases[] = {
        {"neither has one", false, {}, echoed},
        {"both have one", true, {{"DISPLAY", ":1"}}, echoed},
        {"only the application has one", true, {}, echoed},
        {"only the front end has one, an X display", false, {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         ActionProtocol::quitting("Navorel runs without a display and quits, so that one started on the X display :1 "
                                  "runs the action")},
        {"only the front end has one, a Wayland display", false, {{"WAYLAND_DISPLAY", "wayland-0"}},
         ActionProtocol::quitting("Navorel runs without a display and quits, so that one started on the Wayland display "
                                  "wayland-0 runs the action")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int wayMade = 0;
        // An empty callable stands for an application with a display. Otherwise the lambda counts
        // each time way is made.
        ActionService service(registry, nullptr, c.applicationHasDisplay ? ActionService::MakeWayForADisplay() : [&] { ++wayMade; });
        ActionProtocol::RunRequest request{.action = "NavorelTest_Echo", .parameters = {{"text", "a"}}, .display = c.frontEndDisplay};
        EXPECT_EQ(service.answer(ActionProtocol::toJSON(std::move(request))), c.answer);
        // Way is made exactly once when the expected answer is the quitting message, and never
        // when the echo ran.
        EXPECT_EQ(wayMade, c.answer == echoed ? 0 : 1);
        // What runs no action never makes way.
        EXPECT_EQ(service.answer(ActionProtocol::listRequest()).contains("value"), true);
        EXPECT_EQ(service.answer({{"request", "activate"}}), json::object());
        EXPECT_EQ(wayMade, c.answer == echoed ? 0 : 1);
        // A second start, a person's or a hidden one, on the front end's
        // display makes way as its action does, for the start itself.
        for (const json& handOver : {ActionProtocol::activateRequest(c.frontEndDisplay),
                                     ActionProtocol::pingRequest(c.frontEndDisplay)}) {
            SCOPED_TRACE(handOver.dump());
            const int madeBefore = wayMade;
            const json answer = service.answer(handOver);
            if (c.answer == echoed) {
                EXPECT_EQ(answer, json::object());
                EXPECT_EQ(wayMade, madeBefore);
            } else {
                std::string message = c.answer["message"];
                // For example, "...started on the X display :1 runs the action" becomes
                // "...started on the X display :1 takes its place".
                message.replace(message.rfind(" runs the action"), std::string::npos, " takes its place");
                EXPECT_EQ(answer, ActionProtocol::quitting(message));
                // Each hand-over that quits makes way once more.
                EXPECT_EQ(wayMade, madeBefore + 1);
            }
        }
    }
}

TEST(ActionService, RequestsItDoesNotKnowAreBadRequests) {
    ActionRegistry registry;
    ActionService service(registry, nullptr);
    const auto version = ActionProtocol::version;
    // Each request is missing something the service needs: a request field, a string request, a
    // known request name, an action, or a string action.
    for (const json& request : {json::object(), json({{"request", 7}}), json({{"request", "dance"}, {"protocol", version}}),
                                json({{"request", "run"}, {"protocol", version}}),
                                json({{"request", "run"}, {"protocol", version}, {"action", 1}})}) {
        SCOPED_TRACE(request.dump());
        EXPECT_EQ(service.answer(request)["error"], "badRequest");
    }
}

// A name no person mistyped is refused at once, quoted by its start and size.
TEST(ActionNames, AnUnknownNameOfMegabytesIsRefusedAtOnceWithoutSuggestions) {
    ActionRegistry registry;
    diagnostics::registerDiagnosticActions(registry);
    // The two sizes are 201 bytes and 16 MiB (16 << 20).
    for (const std::size_t size : {201u, 16u << 20}) {
        SCOPED_TRACE(size);
        // The name is "Ecko" padded with 'o' up to the given size in bytes.
        const std::string name = "Ecko" + std::string(size - 4, 'o');
        const auto resolved = resolveActionName(registry, name);
        ASSERT_FALSE(resolved);
        // The quote keeps the first 60 bytes ("Ecko" plus 56 'o'), followed by an ellipsis and the
        // full byte count.
        EXPECT_EQ(resolved.error(), "no action is named \"Ecko" + std::string(56, 'o') + "\u2026\" (" + std::to_string(size) +
                                        " bytes)");
    }
    // A name of exactly 200 bytes ("Ecko" plus 196 spaces) still gets suggestions, so the cut-off
    // lies between 200 and 201 bytes.
    const auto typical = resolveActionName(registry, "Ecko" + std::string(196, ' '));
    ASSERT_FALSE(typical);
    EXPECT_NE(typical.error().find("the nearest"), std::string::npos) << "a name of sensible length gets suggestions";
}

namespace {
// An action that counts how often it is made and answers the number it was given.
class CountedMaking final : public AppIntent {
public:
    static constexpr std::string_view typeName = "NavorelTest_CountedMaking";
    // The counter is static, so the test resets it just before the run it measures.
    static inline int made = 0;

    CountedMaking() { ++made; }

    Parameter<std::int64_t> number{{.name = "number", .title = {"intent.NavorelTest_CountedMaking.number", "Number"}}};

    LocalizedText title() const override { return {"intent.NavorelTest_CountedMaking.title", "Counted Making"}; }
    ParameterSummary parameterSummary() const override {
        return ParameterSummary::sentence("intent.NavorelTest_CountedMaking.parameterSummary", "Counted making");
    }
    std::vector<ParameterBase*> parameters() override { return {&number}; }
    std::expected<IntentResult, IntentError> perform() override { return IntentResult::result(number.value()); }
};
} // namespace

// The action that converts a run's command-line values is the one that runs
// with them.
TEST(ActionService, ARunMakesItsActionOnce) {
    ActionRegistry registry;
    registry.add<CountedMaking>();
    ActionService service(registry, nullptr);
    auto request = ActionProtocol::runRequest("NavorelTest_CountedMaking", json::object());
    // The command-line text "42" is converted to the integer 42 by the action's parameter, which
    // is why the answer holds a number.
    request["arguments"] = {{"number", "42"}};
    CountedMaking::made = 0;
    EXPECT_EQ(service.answer(request), json({{"value", 42}}));
    // A single construction serves both the conversion and the run.
    EXPECT_EQ(CountedMaking::made, 1);
}

namespace {
// Running applications that can be looked for by identifier, and a count of
// the times all of them were listed.
class SearchableWorkspace final : public Workspace {
public:
    explicit SearchableWorkspace(std::vector<std::shared_ptr<RunningApplication>> running) : running_(std::move(running)) {}

    // Only calls to runningApplications are counted; lookups by identifier are not.
    int fullListings = 0;

    std::vector<std::shared_ptr<RunningApplication>> runningApplications() override {
        ++fullListings;
        return running_;
    }
    std::vector<std::shared_ptr<RunningApplication>> runningApplicationsMatching(const BundleIdentifierMatch& matches) override {
        std::vector<std::shared_ptr<RunningApplication>> found;
        for (const auto& application : running_) {
            // An application without an identifier is matched against an empty string.
            if (matches(application->bundleIdentifier().value_or(""))) found.push_back(application);
        }
        return found;
    }
    std::shared_ptr<RunningApplication> frontmostApplication() override { return nullptr; }
    std::vector<InstalledApplication> installedApplications() override { return {}; }
    std::optional<std::filesystem::path> urlForApplication(std::string_view) override { return std::nullopt; }
    bool canShowWindows() override { return true; }
    std::expected<std::shared_ptr<RunningApplication>, WorkspaceError> openApplication(const std::filesystem::path&) override {
        return std::unexpected(WorkspaceError{"not in this test"});
    }
    bool openURL(std::string_view) override { return false; }

private:
    std::vector<std::shared_ptr<RunningApplication>> running_;
};
} // namespace

// Identifying every process of the user took most of a browser action's time
// on a busy desktop; finding the one browser named needs none of the others.
TEST(ActionService, ABrowserActionFindsItsBrowserWithoutListingEveryRunningApplication) {
    auto workspace = std::make_shared<SearchableWorkspace>(std::vector<std::shared_ptr<RunningApplication>>{
        std::make_shared<FakeRunningApplication>("org.gnome.gedit", "gedit"),
        std::make_shared<FakeRunningApplication>("org.chromium.chromium", "Chromium")});
    DependencyOverride<WorkspaceKey> workspaceOverride(workspace);
    auto host = std::make_shared<FakeScriptHost>();
    // Every script the actions run gets the same completion, whatever was called.
    host->setResponder([](const FakeScriptHost::Call&) -> ScriptCompletion {
        return {json::array({true, "124.0", "[]"}), std::nullopt};
    });
    DependencyOverride<ScriptHostKey> hostOverride(host);
    ActionRegistry registry;
    registerAllActions(registry);
    ActionService service(registry, nullptr);

    const json list = service.answer(ActionProtocol::runRequest("QxNv_Release_GetListOfTabs",
                                                                {{"targetContext", "org.chromium.chromium"}}));
    EXPECT_EQ(list, json({{"value", json::array()}}));
    const json details = service.answer(ActionProtocol::runRequest(
        "QxNv_Release_GetDetailsOfTab", {{"targetContext", "org.chromium.chromium"},
                                         {"tabSelection", "specificTab"},
                                         {"targetTab", "org.chromium.chromium:4F2A"}}));
    // Found: the run went ahead (and the browser's answer was no tab record).
    EXPECT_NE(details.value("error", ""), "usage") << details.dump();
    // There is one script call for each of the two actions.
    EXPECT_EQ(host->calls().size(), 2u);
    // The browser was found through the identifier lookup alone; the full listing was never
    // requested.
    EXPECT_EQ(workspace->fullListings, 0);
}

TEST(ActionNames, FindsAnActionWithoutItsPrefixAndOffersTheNearestForAnUnknownOne) {
    ActionRegistry registry;
    diagnostics::registerDiagnosticActions(registry);
    struct Case {
        const char* given;
        std::string found;   // empty when the name is refused
        std::string message; // part of the refusal
    };
    // Dropping the "NavorelTest_" prefix still finds the action. A misspelling or a plural in
    // other case ("pickpeers") is refused with the nearest name. "cho" is refused even though
    // "Echo" ends with it.
    for (const auto& c : {Case{"NavorelTest_Echo", "NavorelTest_Echo", ""}, Case{"Echo", "NavorelTest_Echo", ""},
                          Case{"PickPeer", "NavorelTest_PickPeer", ""},
                          Case{"Ecko", "", "no action is named \"Ecko\"; the nearest: NavorelTest_Echo"},
                          Case{"pickpeers", "", "the nearest: NavorelTest_PickPeer"},
                          Case{"Walk", "", "no action is named \"Walk\""}, Case{"cho", "", "no action is named"}}) {
        SCOPED_TRACE(c.given);
        const auto resolved = resolveActionName(registry, c.given);
        if (c.found.empty()) {
            ASSERT_FALSE(resolved);
            // Only part of the refusal is checked, so the rest of its wording may change.
            EXPECT_NE(resolved.error().find(c.message), std::string::npos) << resolved.error();
        } else {
            ASSERT_TRUE(resolved) << resolved.error();
            EXPECT_EQ(*resolved, c.found);
        }
    }
}

// Only the action says a value is missing; the service says whether the one
// given was blank, which the front end asks for as it asks for a missing one,
// or refused for another reason, which it cannot ask again for.
TEST(ActionService, SaysWhenTheValueAnActionAsksForWasGivenBlank) {
    ActionRegistry registry;
    registerAllActions(registry);
    diagnostics::registerDiagnosticActions(registry);
    ActionService service(registry, nullptr);
    struct Case {
        const char* label;
        const char* action;
        json parameters;
        json arguments;
        std::string parameter;
        bool blank;
        bool reason;
    };
    const Case cases[] = {
        {"blanks", "NavorelTest_Echo", {{"text", "   "}}, json::object(), "text", true, false},
        {"a line break", "NavorelTest_Echo", {{"text", "\n"}}, json::object(), "text", true, false},
        {"blanks on the command line", "NavorelTest_Echo", json::object(), {{"text", " \t\n"}}, "text", true, false},
        {"no value", "NavorelTest_Echo", json::object(), json::object(), "text", false, false},
        {"a refused URL", "QxNv_Release_OpenInTab", json::object(), {{"newURL", "example.org"}}, "newURL", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto request = ActionProtocol::runRequest(c.action, c.parameters);
        request["arguments"] = c.arguments;
        const json answer = service.answer(request);
        // Every case, blank or not, answers needsValue; blank and reason tell the cases apart.
        EXPECT_EQ(answer.value("error", ""), "needsValue") << answer;
        EXPECT_EQ(answer.value("parameter", ""), c.parameter);
        EXPECT_EQ(answer.value("blank", false), c.blank) << answer;
        EXPECT_EQ(answer.contains("reason"), c.reason) << answer;
    }
}

TEST(ActionNames, TakesAnActionByItsTitleInAnyCaseAndSpacing) {
    ActionRegistry registry;
    registerAllActions(registry);
    struct Case {
        const char* given;
        const char* found;
    };
    // Titles match whatever the case, extra spaces, tabs, trailing spaces or missing spaces; "run
    // javascript" finds the title "Run JavaScript".
    for (const auto& [given, found] : {Case{"Get Browser Tabs", "QxNv_Release_GetListOfTabs"},
                                       Case{"get browser tabs", "QxNv_Release_GetListOfTabs"},
                                       Case{"GetBrowserTabs", "QxNv_Release_GetListOfTabs"},
                                       Case{"Get  Browser\tTabs ", "QxNv_Release_GetListOfTabs"},
                                       Case{"run javascript", "QxNv_Release_RunJavascriptInTab"},
                                       Case{"Is Menu Item Enabled?", "QxNv_Release_TestMenuItemForX"},
                                       // A name still wins over a title.
                                       Case{"GetListOfTabs", "QxNv_Release_GetListOfTabs"}}) {
        SCOPED_TRACE(given);
        const auto resolved = resolveActionName(registry, given);
        ASSERT_TRUE(resolved) << resolved.error();
        EXPECT_EQ(*resolved, found);
    }
    // A near miss of a title is suggested, with the title it missed.
    for (const auto& [nearMiss, suggested] : {Case{"Get Browser Tab", "QxNv_Release_GetListOfTabs (Get Browser Tabs)"},
                                              Case{"Run Javascrpit", "QxNv_Release_RunJavascriptInTab (Run JavaScript)"},
                                              Case{"Is Menu Item Enabled", "QxNv_Release_TestMenuItemForX"}}) {
        SCOPED_TRACE(nearMiss);
        const auto resolved = resolveActionName(registry, nearMiss);
        ASSERT_FALSE(resolved);
        EXPECT_NE(resolved.error().find("; the nearest: "), std::string::npos) << resolved.error();
        EXPECT_NE(resolved.error().find(suggested), std::string::npos) << resolved.error();
    }
}

namespace {
// Actions that differ in name only: their titles read the same but for spacing.
class TitledOnly : public AppIntent {
public:
    explicit TitledOnly(std::string title) : title_(std::move(title)) {}
    LocalizedText title() const override { return LocalizedText::verbatim(title_); }
    ParameterSummary parameterSummary() const override { return ParameterSummary::sentence("titled", title_); }
    std::vector<ParameterBase*> parameters() override { return {}; }
    std::expected<IntentResult, IntentError> perform() override { return IntentResult::result(); }

private:
    std::string title_;
};
// The titles "Show Peers" and "ShowPeers" differ only by a space, so title matching cannot tell
// them apart.
struct ShowPeers final : TitledOnly {
    static constexpr std::string_view typeName = "NavorelTest_ShowPeers";
    ShowPeers() : TitledOnly("Show Peers") {}
};
struct ListPeers final : TitledOnly {
    static constexpr std::string_view typeName = "NavorelTest_ListPeers";
    ListPeers() : TitledOnly("ShowPeers") {}
};
} // namespace

TEST(ActionNames, ATitleThatFitsMoreThanOneActionIsRefusedWithThem) {
    ActionRegistry registry;
    registry.add<ShowPeers>();
    registry.add<ListPeers>();
    // "show peers" fits both titles once case and spacing are ignored.
    const auto resolved = resolveActionName(registry, "show peers");
    ASSERT_FALSE(resolved);
    // The refusal lists both candidates, each with its title, in the order shown.
    EXPECT_NE(resolved.error().find("NavorelTest_ShowPeers (Show Peers), NavorelTest_ListPeers (ShowPeers)"),
              std::string::npos) << resolved.error();
    // Each is still taken by its name.
    EXPECT_EQ(resolveActionName(registry, "ListPeers"), "NavorelTest_ListPeers");
}
