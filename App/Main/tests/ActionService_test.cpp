#include "Main/ActionService.h"

#include "ActionTransport/ActionProtocol.h"
#include "DiagnosticActions.h"
#include "Main/ActionNames.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

TEST(ActionService, RunsActionsAndAnswersTheirOutcome) {
    ActionRegistry registry;
    diagnostics::registerDiagnosticActions(registry);
    ActionService service(registry, nullptr);
    const auto version = ActionProtocol::version;
    EXPECT_EQ(service.answer(ActionProtocol::runRequest("NavorelTest_Echo", {{"text", "a"}})), json({{"value", "a"}}));
    EXPECT_EQ(service.answer({{"request", "run"}, {"protocol", version}, {"action", "NavorelTest_Echo"}})["error"], "needsValue");
    EXPECT_EQ(service.answer({{"request", "run"}, {"protocol", version}, {"action", "NavorelTest_Echo"}, {"parameters", "text"}})["error"],
              "usage");
}

TEST(ActionService, ASecondStartActivatesTheApplication) {
    ActionRegistry registry;
    int activations = 0;
    ActionService service(registry, [&] { ++activations; });
    EXPECT_EQ(service.answer({{"request", "activate"}}), json::object());
    EXPECT_EQ(service.answer({{"request", "ping"}}), json::object());
    EXPECT_EQ(activations, 1);
}

TEST(ActionService, RequestsItDoesNotKnowAreBadRequests) {
    ActionRegistry registry;
    ActionService service(registry, nullptr);
    const auto version = ActionProtocol::version;
    for (const json& request : {json::object(), json({{"request", 7}}), json({{"request", "dance"}, {"protocol", version}}),
                                json({{"request", "run"}, {"protocol", version}}),
                                json({{"request", "run"}, {"protocol", version}, {"action", 1}})}) {
        SCOPED_TRACE(request.dump());
        EXPECT_EQ(service.answer(request)["error"], "badRequest");
    }
}

TEST(ActionNames, FindsAnActionWithoutItsPrefixAndOffersTheNearestForAnUnknownOne) {
    ActionRegistry registry;
    diagnostics::registerDiagnosticActions(registry);
    struct Case {
        const char* given;
        std::string found;   // empty when the name is refused
        std::string message; // part of the refusal
    };
    for (const auto& c : {Case{"NavorelTest_Echo", "NavorelTest_Echo", ""}, Case{"Echo", "NavorelTest_Echo", ""},
                          Case{"PickPeer", "NavorelTest_PickPeer", ""},
                          Case{"Ecko", "", "no action is named \"Ecko\"; the nearest: NavorelTest_Echo"},
                          Case{"pickpeers", "", "the nearest: NavorelTest_PickPeer"},
                          Case{"Walk", "", "no action is named \"Walk\""}, Case{"cho", "", "no action is named"}}) {
        SCOPED_TRACE(c.given);
        const auto resolved = resolveActionName(registry, c.given);
        if (c.found.empty()) {
            ASSERT_FALSE(resolved);
            EXPECT_NE(resolved.error().find(c.message), std::string::npos) << resolved.error();
        } else {
            ASSERT_TRUE(resolved) << resolved.error();
            EXPECT_EQ(*resolved, c.found);
        }
    }
}
