/*
 * Checks how the action protocol reads and writes JSON lines. `readRequest` turns a line into a
 * request variant or into an error answer, `kindOf` names that request's kind, and `toJSON` writes
 * it back to match what the request builders produce. `readFailure` picks out the failure answers
 * this side can act on, and `readActionDescription` reads an action's parameters and their
 * choices. Each test feeds in literal JSON and compares either the fields that were read or the
 * exact error object. Every request but activate and ping must name protocol 2.
 */
#include "ActionTransport/ActionProtocol.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;
namespace protocol = navorel::ActionProtocol;

// The lines that front ends of this protocol send, as they send them.
TEST(ActionProtocol, ReadsEveryRequestFromTheLineAFrontEndSends) {
    struct Case {
        json line;
        protocol::RequestKind kind;
    };
    // The run line fills every field so that the field checks further down have something to
    // compare. Activate and ping pass both with and without a protocol.
    const Case cases[] = {
        {json::parse(R"({"request":"run","protocol":2,"action":"Echo","parameters":{"text":"a"},)"
                     R"("arguments":{"n":"1"},"workingDirectory":"/home/me","display":{"DISPLAY":":1"},"confirmation":true})"),
         protocol::RequestKind::run},
        {json::parse(R"({"request":"list","protocol":2})"), protocol::RequestKind::list},
        {json::parse(R"({"request":"describe","protocol":2,"action":"Echo"})"), protocol::RequestKind::describe},
        {json::parse(R"({"request":"options","protocol":2,"action":"Echo","parameter":"text"})"),
         protocol::RequestKind::options},
        {json::parse(R"({"request":"activate"})"), protocol::RequestKind::activate},
        {json::parse(R"({"request":"ping"})"), protocol::RequestKind::ping},
        // Activation and pings come from starts of any version.
        {json::parse(R"({"request":"activate","protocol":1})"), protocol::RequestKind::activate},
    };
    // SCOPED_TRACE prints the offending line with any failure inside the loop, so one failing case
    // is easy to find.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.dump());
        const auto request = protocol::readRequest(c.line);
        // On failure the error is itself a JSON answer, so it is dumped for the message.
        ASSERT_TRUE(request) << request.error().dump();
        EXPECT_EQ(protocol::kindOf(*request), c.kind);
    }

    // std::get throws if the variant holds another kind; the earlier kind checks make sure
    // cases[0] is the run request and cases[3] the options request.
    const auto run = std::get<protocol::RunRequest>(*protocol::readRequest(cases[0].line));
    EXPECT_EQ(run.action, "Echo");
    EXPECT_EQ(run.parameters, json({{"text", "a"}}));
    EXPECT_EQ(run.arguments, json({{"n", "1"}}));
    EXPECT_EQ(run.workingDirectory, "/home/me");
    EXPECT_EQ(run.display, (protocol::DisplayVariables{{"DISPLAY", ":1"}}));
    EXPECT_EQ(run.confirmation, true);
    const auto options = std::get<protocol::OptionsRequest>(*protocol::readRequest(cases[3].line));
    EXPECT_EQ(options.action, "Echo");
    EXPECT_EQ(options.parameter, "text");
}

// A run request that names only its action reads with empty objects for parameters and arguments,
// "/" as its working directory, no display variables and no confirmation.
TEST(ActionProtocol, ARunRequestLeftShortTakesTheDefaultsAndWritesBackAsItWasRead) {
    const auto short_ = protocol::readRequest({{"request", "run"}, {"protocol", 2}, {"action", "Echo"}});
    ASSERT_TRUE(short_);
    const auto& run = std::get<protocol::RunRequest>(*short_);
    EXPECT_EQ(run.parameters, json::object());
    EXPECT_EQ(run.arguments, json::object());
    EXPECT_EQ(run.workingDirectory, "/");
    EXPECT_TRUE(run.display.empty());
    EXPECT_FALSE(run.confirmation);

    // Each builder's line must read and write back unchanged. This keeps the builders and toJSON
    // in step on field names and on which fields are left out, with or without display variables.
    for (const json& line : {protocol::runRequest("Echo", {{"text", "a"}}), protocol::listRequest(),
                             protocol::describeRequest("Echo"), protocol::optionsRequest("Echo", "text"),
                             protocol::activateRequest(), protocol::pingRequest(),
                             protocol::activateRequest({{"DISPLAY", ":1"}}),
                             protocol::pingRequest({{"WAYLAND_DISPLAY", "wayland-0"}})}) {
        SCOPED_TRACE(line.dump());
        const auto request = protocol::readRequest(line);
        ASSERT_TRUE(request) << request.error().dump();
        EXPECT_EQ(protocol::toJSON(*request), line);
    }
}

// A line that cannot be read answers either with badRequest and a message, or with
// protocolMismatch carrying the application's protocol 2.
TEST(ActionProtocol, ARequestItCannotReadIsAnsweredWithWhatIsWrong) {
    struct Case {
        json line;
        json answer;
    };
    const auto badRequest = [](const std::string& message) { return json{{"error", "badRequest"}, {"message", message}}; };
    const auto mismatch = [](const std::string& message) {
        return json{{"error", "protocolMismatch"}, {"protocol", 2}, {"message", message}};
    };
    // The cases show the order of checks. A missing or non-string request name comes first, then
    // an unknown name, then the protocol, and only then the fields a kind needs. That is why a
    // describe request naming protocol "2" is a mismatch rather than a missing action. Type errors
    // surface with nlohmann's exception text after "the request failed: ".
    const Case cases[] = {
        {json::object(), badRequest("the request names no \"request\"")},
        {{{"request", 7}}, badRequest("the request names no \"request\"")},
        {{{"request", "dance"}, {"protocol", 2}}, badRequest("unknown request \"dance\"")},
        {{{"request", "list"}}, mismatch("the application speaks protocol 2, the request names none")},
        {{{"request", "run"}, {"protocol", 1}, {"action", "Echo"}},
         mismatch("the application speaks protocol 2, the request speaks 1")},
        {{{"request", "describe"}, {"protocol", "2"}}, mismatch("the application speaks protocol 2, the request speaks \"2\"")},
        {{{"request", "run"}, {"protocol", 2}}, badRequest("a run request names its \"action\"")},
        {{{"request", "describe"}, {"protocol", 2}, {"action", 1}}, badRequest("a describe request names its \"action\"")},
        {{{"request", "options"}, {"protocol", 2}, {"action", "Echo"}}, badRequest("an options request names its \"parameter\"")},
        {{{"request", "run"}, {"protocol", 2}, {"action", "Echo"}, {"workingDirectory", 3}},
         badRequest("the request failed: [json.exception.type_error.302] type must be string, but is number")},
        {{{"request", "activate"}, {"display", {{"DISPLAY", 1}}}},
         badRequest("the request failed: [json.exception.type_error.302] type must be string, but is number")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.dump());
        const auto request = protocol::readRequest(c.line);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.error(), c.answer);
    }
}

// A needsValue failure carries the parameter to ask for, and may also carry a dialog text and a
// reason.
TEST(ActionProtocol, ReadsTheFailuresAnApplicationAnswers) {
    const auto needsValue = protocol::readFailure(json::parse(
        R"({"error":"needsValue","parameter":"newURL","dialog":"What is the URL?","reason":"A URL starts with http://"})"));
    ASSERT_TRUE(needsValue);
    EXPECT_EQ(needsValue->kind, protocol::FailureKind::needsValue);
    EXPECT_EQ(needsValue->parameter, "newURL");
    EXPECT_EQ(needsValue->dialog, "What is the URL?");
    EXPECT_EQ(needsValue->reason, "A URL starts with http://");

    // A null dialog reads as no dialog at all, not as an empty text.
    const auto withoutDialog = protocol::readFailure(json::parse(R"({"error":"needsValue","parameter":"tab","dialog":null})"));
    ASSERT_TRUE(withoutDialog);
    EXPECT_FALSE(withoutDialog->dialog);

    // The answer that protocolMismatch builds reads back carrying protocol::version, not the 3
    // passed in.
    const auto mismatch = protocol::readFailure(protocol::protocolMismatch(3));
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->kind, protocol::FailureKind::protocolMismatch);
    EXPECT_EQ(mismatch->protocol, protocol::version);

    // A success, a failure of a kind not known here and one whose fields are
    // of other types are no failures this side can act on.
    for (const json& answer : {json({{"value", 1}}), json::object(), json({{"error", "output"}}),
                               json({{"error", "needsValue"}, {"parameter", 4}})}) {
        SCOPED_TRACE(answer.dump());
        EXPECT_FALSE(protocol::readFailure(answer));
    }
}

// The JSON "default" is read into byDefault. A list parameter keeps its element kind as a
// one-entry list. An enum's choices gather the items of all its sections in order.
TEST(ActionProtocol, ReadsAnActionsDescriptionWithItsParametersAndChoices) {
    const auto description = protocol::readActionDescription(json::parse(R"({
        "name": "Close", "title": {"key": "t", "text": "Close Tab"}, "summary": {},
        "parameters": [
            {"name": "tabs", "kind": "list", "element": {"kind": "entity", "type": "Tab"}, "optional": true,
             "title": "Tabs", "description": "Which tabs", "default": null},
            {"name": "mode", "kind": "enum", "type": "Mode", "optional": false, "title": "Mode", "default": "front",
             "options": {"sections": [{"title": null, "items": [{"value": "front", "title": "Front"}]},
                                      {"title": "More", "items": [{"value": "all", "title": "All"}]}],
                         "default": "front"}}
        ]})"));
    ASSERT_TRUE(description) << description.error();
    EXPECT_EQ(description->name, "Close");
    ASSERT_EQ(description->parameters.size(), 2u);
    const auto& tabs = description->parameters[0];
    EXPECT_EQ(tabs.kind.kind, "list");
    ASSERT_EQ(tabs.kind.element.size(), 1u);
    EXPECT_EQ(tabs.kind.element[0].type, "Tab");
    EXPECT_TRUE(tabs.optional);
    EXPECT_TRUE(tabs.byDefault.is_null());
    const auto& mode = description->parameters[1];
    EXPECT_EQ(mode.byDefault, "front");
    ASSERT_EQ(mode.choices.size(), 2u);  // every section's
    EXPECT_EQ(mode.choices[1].value, "all");

    // A description whose parameters are an object instead of an array is refused, and so is null.
    EXPECT_FALSE(protocol::readActionDescription(json::parse(R"({"name": "Close", "parameters": {"a": 1}})")));
    EXPECT_FALSE(protocol::readActionDescription(nullptr));
}
