#pragma once

#include "ActionTransport/ActionProtocol.h"
#include "Intents/ActionRegistry.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace navorel {

// Answers the front end's requests in the application: runs actions (on the
// calling worker thread), takes over a second start of the application, and
// makes way for an application on the display of a front end that asks to
// run an action, or of a second start, where this one has none.
class ActionService {
public:
    // Called on a worker thread when a second start hands over.
    using ActivateApplication = std::function<void()>;
    // Called on a worker thread when a front end on a display asks to run an
    // action, or a second start on one hands over: the application quits,
    // answering what it has taken, so that the front end starts one on its
    // display or the second start takes its place. Empty where the
    // application has a display of its own.
    using MakeWayForADisplay = std::function<void()>;

    ActionService(const ActionRegistry& registry, ActivateApplication activateApplication,
                  MakeWayForADisplay makeWayForADisplay = nullptr);

    // Takes the request, whose values may be megabytes of page text.
    nlohmann::json answer(nlohmann::json line) const;

private:
    nlohmann::json describe(const ActionProtocol::DescribeRequest& request) const;
    nlohmann::json options(const ActionProtocol::OptionsRequest& request) const;
    // Takes the request's values, which may be megabytes of page text.
    nlohmann::json run(ActionProtocol::RunRequest& request) const;
    // A second start's hand-over: it activates the application where a
    // person started it, or takes its place.
    nlohmann::json handOver(const ActionProtocol::DisplayVariables& display, bool byAPerson) const;
    // The quitting answer, where this application makes way for one on the
    // requester's `display` that does `what`; none where it does not.
    std::optional<nlohmann::json> madeWayFor(const ActionProtocol::DisplayVariables& display,
                                             const std::string& what) const;

    const ActionRegistry& registry_;
    ActivateApplication activateApplication_;
    MakeWayForADisplay makeWayForADisplay_;
};

} // namespace navorel
