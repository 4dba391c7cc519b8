#include "Intents/AppIntent.h"

namespace navorel {

ParameterBase* AppIntent::parameter(std::string_view name) {
    for (auto* parameter : parameters()) {
        if (parameter->name() == name) return parameter;
    }
    return nullptr;
}

} // namespace navorel
