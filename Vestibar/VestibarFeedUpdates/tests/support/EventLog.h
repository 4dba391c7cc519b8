#pragma once

#include "Concurrency/QueueExecutor.h"
#include "Vestibar/UpdateService.h"

#include <memory>
#include <string>
#include <vector>

namespace navorel::testing {

// A short text per event ("checking(scheduled)", "installable(2.0)",
// "upToDate", "failed", "found(2.0)", "attention(<id>)", "sessionFinished"),
// so expected sequences read like the cycles they describe. Releases are
// named by their version.
std::string describe(const UpdateServiceEvent& event);
std::string describe(const UpdateAvailability& availability);

// Listens to one stream of a service on `executor` and keeps what arrives.
class EventLog {
public:
    EventLog(UpdateService& service, const std::shared_ptr<Executor>& executor);
    const std::vector<std::string>& entries() const { return *entries_; }
    void clear() { entries_->clear(); }
    void stop() { listening_.cancel(); }

private:
    std::shared_ptr<std::vector<std::string>> entries_ = std::make_shared<std::vector<std::string>>();
    EventListening listening_;
};

} // namespace navorel::testing
