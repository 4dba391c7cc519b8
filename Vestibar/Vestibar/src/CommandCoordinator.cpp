/*
 * Runs operations that share a key as one flight: a call made while a flight for its key is
 * registered waits on that flight's marker instead of running again. Registering and joining
 * happen on the main executor. The operation goes through the coordinator's command queue, and its
 * finish handler unregisters the flight and then completes the marker so all joined completions
 * run.
 */
#include "Vestibar/CommandCoordinator.h"

namespace navorel {

void CommandCoordinator::singleFlight(std::string key, std::function<void(std::function<void()>)> operation,
                                      std::function<void()> completion) {
    onMain(state_, [state = state_, key = std::move(key), operation = std::move(operation),
                    completion = std::move(completion)]() mutable {
        auto joined = state->singleFlights.find(key);
        if (joined != state->singleFlights.end()) {
            joined->second.finished->whenDone(std::move(completion));
            return;
        }
        const std::uint64_t id = state->nextFlightID++;
        auto finished = std::make_shared<Marker>();
        finished->whenDone(std::move(completion));
        state->singleFlights.emplace(key, SingleFlight{id, finished});

        // The flight takes its place in the queue only when its own task
        // runs, so a command queued in between goes ahead of it.
        state->executor->post([state, key, id, finished, operation = std::move(operation)]() mutable {
            queue<void>(
                state, [operation = std::move(operation)](std::stop_token, std::function<void()> done) { operation(std::move(done)); },
                [state, key, id, finished] {
                    auto entry = state->singleFlights.find(key);
                    // Erasing only an entry whose id matches keeps this handler from unregistering
                    // a different flight filed under the same key.
                    if (entry != state->singleFlights.end() && entry->second.id == id) state->singleFlights.erase(entry);
                    finished->complete();
                },
                {});
        });
    });
}

} // namespace navorel
