#pragma once

#include "ActionTransport/ActionProtocol.h"
#include "Intents/ActionRegistry.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace navorel {

// Answers the front end's requests in the application: runs actions (on the
// calling worker thread), takes over a second start of the application, and
// makes way for an application on the display of a front end that asks to
// run an action where this one has none.
class ActionService {
public:
    // Called on a worker thread when a second start hands over.
    using ActivateApplication = std::function<void()>;
    // Called on a worker thread when a front end on a display asks to run an
    // action: the application quits, answering what it has taken, so that
    // the front end starts one on its display. Empty where the application
    // has a display of its own.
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

    const ActionRegistry& registry_;
    ActivateApplication activateApplication_;
    MakeWayForADisplay makeWayForADisplay_;
};

} // namespace navorel
