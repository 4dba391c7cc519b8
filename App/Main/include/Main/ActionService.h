#pragma once

#include "ActionTransport/ActionProtocol.h"
#include "Intents/ActionRegistry.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace navorel {

// Answers the front end's requests in the application: runs actions (on the
// calling worker thread) and takes over a second start of the application.
class ActionService {
public:
    // Called on a worker thread when a second start hands over.
    using ActivateApplication = std::function<void()>;

    ActionService(const ActionRegistry& registry, ActivateApplication activateApplication);

    // Takes the request, whose values may be megabytes of page text.
    nlohmann::json answer(nlohmann::json line) const;

private:
    nlohmann::json describe(const ActionProtocol::DescribeRequest& request) const;
    nlohmann::json options(const ActionProtocol::OptionsRequest& request) const;
    // Takes the request's values, which may be megabytes of page text.
    nlohmann::json run(ActionProtocol::RunRequest& request) const;

    const ActionRegistry& registry_;
    ActivateApplication activateApplication_;
};

} // namespace navorel
