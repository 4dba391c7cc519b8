/*
 * Writes a value's kind as a fixed name plus, when set, its type name.
 */
#include "Intents/IntentValue.h"

namespace navorel {

namespace {

// Names mostly match the enumerators, but enumeration is written as "enum".
std::string_view kindName(ParameterKind kind) {
    switch (kind) {
    case ParameterKind::text: return "text";
    case ParameterKind::boolean: return "boolean";
    case ParameterKind::integer: return "integer";
    case ParameterKind::number: return "number";
    case ParameterKind::file: return "file";
    case ParameterKind::enumeration: return "enum";
    case ParameterKind::entity: return "entity";
    case ParameterKind::list: return "list";
    }
    // Reached only for a value outside the listed kinds.
    return "value";
}

} // namespace

nlohmann::json ValueKind::toJSON() const {
    nlohmann::json out = {{"kind", kindName(kind)}};
    // Plain kinds such as text or integer carry no type name, so "type" is left out for them.
    if (!typeName.empty()) out["type"] = typeName;
    return out;
}

} // namespace navorel
