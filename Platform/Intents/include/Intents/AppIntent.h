#pragma once

#include "Intents/IntentError.h"
#include "Intents/IntentResult.h"
#include "Intents/LocalizedText.h"
#include "Intents/Parameter.h"
#include "Intents/ParameterSummary.h"

#include <expected>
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
};

} // namespace navorel
