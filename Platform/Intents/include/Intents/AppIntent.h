#pragma once

#include "Intents/IntentError.h"
#include "Intents/IntentResult.h"
#include "Intents/LocalizedText.h"
#include "Intents/Parameter.h"
#include "Intents/ParameterSummary.h"

#include <expected>
#include <optional>
#include <vector>

namespace navorel {

// An action of the workflow tool. A concrete action names itself with
// `static constexpr std::string_view typeName`, keeps its parameters as
// `Parameter<T>` members and nothing else, and lists them in declaration
// order. The front end creates one instance per run, fills the parameters and
// calls `perform` on a worker thread; `perform` may block.
class AppIntent {
public:
    virtual ~AppIntent() = default;

    virtual LocalizedText title() const = 0;
    virtual ParameterSummary parameterSummary() const = 0;
    virtual std::vector<ParameterBase*> parameters() = 0;
    virtual std::expected<IntentResult, IntentError> perform() = 0;

    std::vector<const ParameterBase*> parameters() const {
        auto mutableSelf = const_cast<AppIntent*>(this)->parameters();
        return {mutableSelf.begin(), mutableSelf.end()};
    }
    ParameterBase* parameter(std::string_view name);

    // The user's answer to the action's confirmation request, given with the
    // run; none when the user has not been asked.
    void setConfirmation(std::optional<bool> answer) { confirmation_ = answer; }

    // Asks the user to confirm before the action goes on: succeeds when the
    // run came with the user's consent, fails with the cancellation error
    // when the user declined, and otherwise with the request itself.
    std::expected<void, IntentError> requestConfirmation() const;

private:
    std::optional<bool> confirmation_;
};

} // namespace navorel
