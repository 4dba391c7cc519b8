#include "Main/ActionService.h"

#include "DiagnosticActions.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

TEST(ActionService, RunsActionsAndAnswersTheirOutcome) {
    ActionRegistry registry;
    diagnostics::registerDiagnosticActions(registry);
    ActionService service(registry, nullptr);
    EXPECT_EQ(service.answer({{"request", "run"}, {"action", "NavorelTest_Echo"}, {"parameters", {{"text", "a"}}}}),
              json({{"value", "a"}}));
    EXPECT_EQ(service.answer({{"request", "run"}, {"action", "NavorelTest_Echo"}})["error"], "needsValue");
    EXPECT_EQ(service.answer({{"request", "run"}, {"action", "NavorelTest_Echo"}, {"parameters", "text"}})["error"], "usage");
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
    for (const json& request : {json::object(), json({{"request", 7}}), json({{"request", "dance"}}),
                                json({{"request", "run"}}), json({{"request", "run"}, {"action", 1}})}) {
        SCOPED_TRACE(request.dump());
        EXPECT_EQ(service.answer(request)["error"], "badRequest");
    }
}
