#pragma once

#include "BrowserHandling/TargetContext.h"
#include "Intents/OptionsProvider.h"

#include <optional>

namespace navorel {

// The choices of every browser action's browser parameter: the picker's
// three sections (frontmost browser, running, installed), each choice shown
// as the context shows itself, with the frontmost browser as the default of
// an untouched parameter.
class BrowserTargetContextsProvider final : public DynamicOptionsProvider<TargetContext> {
public:
    IntentItemCollection<TargetContext> results() const override;
    std::optional<TargetContext> defaultResult() const override;
};

} // namespace navorel
